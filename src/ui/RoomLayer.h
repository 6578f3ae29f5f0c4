#pragma once
// RoomLayer: the "room" screen. For now a stand-in: its background and music only.

#include "ui/StandInScreen.h"

class RoomLayer : public StandInScreen {
public:
    static engine::RefPtr<RoomLayer> create() { return engine::make<RoomLayer>(); }
    RoomLayer() : StandInScreen(ScreenName::Room, "drawable/textures/bg-room.jpg", "raw/mu-room.mp3") {}
    // The chat-message alert: -1 clears it.
    void hasMessage(int) {}
    // Per-frame step while the room is current.
    void update(float) override {}

protected:
    ~RoomLayer() override = default;
};
