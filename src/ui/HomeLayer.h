#pragma once
// HomeLayer: the "home" screen. For now a stand-in: its background and music only.

#include "ui/StandInScreen.h"

class HomeLayer : public StandInScreen {
public:
    static engine::RefPtr<HomeLayer> create() { return engine::make<HomeLayer>(); }
    HomeLayer() : StandInScreen("home", "drawable/textures/bg-menu.jpg", "raw/mu-room.mp3") {}

    // Lights (true) or clears the alert over the gift button. Main thread. The stand-in keeps the state
    // only; the alert's picture belongs to the home screen's own layout.
    void showGiftAlert(bool on) { giftAlertOn_ = on; }
    bool isGiftAlertOn() const { return giftAlertOn_; }

protected:
    ~HomeLayer() override = default;

private:
    bool giftAlertOn_ = false;
};
