#pragma once
// StandInWidget: an overlay that holds its place in the main scene until the real one is built;
// hidden at first, show/hide toggle its visibility. Main thread only.

#include "scene/BaseWidget.h"

// A hidden overlay with nothing on it.
class StandInWidget : public BaseWidget {
public:
    StandInWidget() { setVisible(false); }
    void show(float) override { setVisible(true); }
    void hide(float) override { setVisible(false); }
    // Touches the main scene forwarded here (a stand-in has nothing else to show for them).
    void onTouchEnded(const engine::Touch&) override { ++touchesEnded_; }
    int touchesEnded() const { return touchesEnded_; }

protected:
    ~StandInWidget() override = default;

private:
    int touchesEnded_ = 0;
};
