#pragma once
// HomeLayer: the "home" screen. For now a stand-in: its background and music only.

#include "ui/StandInScreen.h"

class HomeLayer : public StandInScreen {
public:
    static engine::RefPtr<HomeLayer> create() { return engine::make<HomeLayer>(); }
    HomeLayer() : StandInScreen("home", "drawable/textures/bg-menu.jpg", "raw/mu-room.mp3") {}

protected:
    ~HomeLayer() override = default;
};
