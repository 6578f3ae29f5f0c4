#pragma once
// GameLayerPractice: the "pgame" screen. For now a stand-in: its background and music only.

#include "ui/StandInScreen.h"

class GameLayerPractice : public StandInScreen {
public:
    static engine::RefPtr<GameLayerPractice> create() { return engine::make<GameLayerPractice>(); }
    GameLayerPractice() : StandInScreen("pgame", "drawable/textures/bg-game.jpg", "raw/mu-game.mp3") {}
    // Per-frame step of the practice match while it is current.
    void update(float) override {}

protected:
    ~GameLayerPractice() override = default;
};
