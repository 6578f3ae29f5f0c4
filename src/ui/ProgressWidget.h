#pragma once
// ProgressWidget: the busy indicator — a dimmed screen with a turning spinner, up while a request is
// in flight. While it shows, the engine's whole input dispatch is off, so no touch and no key reaches
// any part of the game; hiding it switches input back on. Emits the "busy" trace event {on} at each
// change.
//
// Not here: deciding when it shows (the main scene's showProgress and hideProgress, posted to the
// main thread under _uiMutex). Main thread only.

#include "engine/scene/Sprite.h"
#include "scene/BaseWidget.h"

#include <cstdint>

// The busy indicator overlay.
class ProgressWidget : public BaseWidget {
public:
    static constexpr const char* kSpinnerFrame = "ic-processing";
    static constexpr float kTurnSeconds = 1.5f;   // one full turn of the spinner
    static constexpr std::uint8_t kDimming = 170; // opacity of the black screen behind the spinner

    static engine::RefPtr<ProgressWidget> create();
    // Both do nothing when the indicator is already in that state; the argument is not used.
    void show(float) override;
    void hide(float) override;

    engine::Sprite* spinner = nullptr; // child: the widget keeps it

protected:
    ~ProgressWidget() override = default;
};
