#pragma once
// StandInScreen: a minimal screen that holds a place in the main scene until its real screen is built:
// its background picture and its music, shown and hidden like any screen. Main thread only.

#include "scene/BaseLayer.h"

#include <string>

// A screen with a background texture and a music track, and nothing else.
class StandInScreen : public BaseLayer {
public:
    StandInScreen(ScreenName screen, std::string backgroundTexture, std::string music);

    void show(float) override;
    void hide(float) override;
    // What the main scene forwarded here (a stand-in has nothing else to show for it).
    void onTouchEnded(const engine::Touch&) override { ++touchesEnded_; }
    void onKeyBackReleased() override { ++backKeys_; }
    // A stand-in has no buttons; it only remembers whether they would be on.
    void enable() override { enabled_ = true; }
    void disable() override { enabled_ = false; }
    int touchesEnded() const { return touchesEnded_; }
    int backKeys() const { return backKeys_; }
    bool isEnabled() const { return enabled_; }

protected:
    ~StandInScreen() override = default;

private:
    std::string music_;
    int touchesEnded_ = 0;
    int backKeys_ = 0;
    bool enabled_ = false;
};
