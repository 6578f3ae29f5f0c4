#pragma once
// GameLayer: the "game" screen. For now a stand-in: its background and music only.

#include "ui/StandInScreen.h"

class GameLayer : public StandInScreen {
public:
    static engine::RefPtr<GameLayer> create() { return engine::make<GameLayer>(); }
    GameLayer() : StandInScreen(ScreenName::Game, "drawable/textures/bg-game.jpg", "raw/mu-game.mp3") {}
    // Per-frame step of the online match while it is current.
    void update(float) override {}

protected:
    ~GameLayer() override = default;
};
