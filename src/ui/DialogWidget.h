#pragma once
// DialogWidget: the dialog manager — the overlay above the screens and below the notices that builds a
// dialog by its number (DialogTable), slides it in over a dimmed screen, replaces it when another is
// asked for, and slides it out when it is closed by a button or, where the dialog allows it, by a touch
// outside its panel or the back key.
//
// Slides: in from (640, 1536) to its resting point in 0.5 s, quartic ease-out; out to (640, -384) in
// 0.3 s, quartic ease-in. Closing also fades the dim out over those 0.3 s.
//
//   dialogs on screen   event       next
//   none                show B      B slides in, the widget shows
//   A                   show B      A slides out, B slides in
//   A (leaving), B      show C      A is taken away at once, B slides out, C slides in
//   A                   hide        A slides out; once it is gone the widget hides and the screen below
//                                   is enabled again
//   A (leaving), B      hide        B slides out too; the widget hides once B is gone
// So never more than two dialogs are on screen, and only the newest takes touches and closes; the
// buttons of a dialog sliding out no longer answer.
//
// show() that builds nothing (a number without a dialog, or an online gate that stops) leaves a dialog
// already up as it is; with none up it frees the screen that MainScene::showDialog disabled, at once.
// "Freeing" the screen is the hook the main scene gives at creation (it enables the current screen).
//
// Not here: which dialog a number means and what its buttons do (the DialogTable given at creation);
// disabling the screen below (MainScene::showDialog does it before show).
// Main thread only: MainScene::showDialog posts its call there, and the slide-out ends in the actions
// step of a frame. Trace events: "dialog" {type} when a dialog is built and shown, "dialog-closed"
// {type} when it has slid out.

#include "engine/scene/LayerColor.h"
#include "scene/SceneOverlays.h"
#include "ui/Dialog.h"
#include "ui/DialogKind.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The overlay that shows the numbered dialogs.
class DialogWidget : public DialogOverlay {
public:
    static constexpr std::uint8_t kDimOpacity = 178;
    static constexpr float kSlideInSeconds = 0.5f;
    static constexpr float kSlideOutSeconds = 0.3f;
    static constexpr float kRestY = 384; // design points: the screen's middle
    static constexpr engine::Vec2 kAboveScreen{640, 1536};
    static constexpr engine::Vec2 kBelowScreen{640, -384};

    // `table` outlives the widget; `screenFreed` runs whenever no dialog is left up (see above).
    static engine::RefPtr<DialogWidget> create(const DialogTable& table, std::function<void()> screenFreed);
    DialogWidget(const DialogTable& table, std::function<void()> screenFreed);

    // Builds dialog `type` and shows it (see the header comment). The account fields are the stored
    // ones; the login dialog prefills them. `round` is the finish dialog's (MainScene::showDialog).
    void show(DialogType type, const std::string& userName, const std::string& password,
              const RoundResult* round) override;
    // The same by number, without a round: a number outside the table opens nothing.
    void show(int type, const std::string& userName, const std::string& password) {
        show(static_cast<DialogType>(type), userName, password, nullptr);
    }
    using BaseWidget::show;
    // Closes the newest dialog; nothing when the widget is hidden. The argument is not used.
    void hide(float) override;
    // Slides `dialog` out and drops it; the widget stays up.
    void remove(Dialog* dialog);
    // Shows a dialog built and wired by the caller, resting at height `restY`. Called by show, and by
    // the code that opens a dialog of its own (the screen below must be disabled already).
    void present(const engine::RefPtr<Dialog>& dialog, float restY = kRestY);
    // Runs each time a dialog has been presented (the main scene moves a toast clear of it).
    void setPresentedHook(std::function<void()> hook) { presented_ = std::move(hook); }

    // The play gate: true when online play may go on. Otherwise it has asked the main scene for the
    // dialog that explains why (maintenance, update, waiting for an update), or for none. The table
    // given at creation answers it.
    bool checkWarning();

    // A touch the main scene forwarded while the widget is visible (design points).
    void onTouchEnded(const engine::Touch& touch) override;
    // Closes the newest dialog as a touch outside it does (the back key's way out), when that dialog
    // allows it; false, and nothing changes, otherwise.
    bool dismiss() override;
    // A key other than back, for the newest dialog; true when it used the key.
    bool takeKey(engine::KeyCode key) override;

    // The dialog that takes touches (the newest), or nullptr.
    Dialog* getCurrentDialog() const override { return dialogs.empty() ? nullptr : dialogs.back().get(); }
    // Where the newest dialog's panel and buttons lie once it rests (design points), even while it
    // slides in; nothing without a dialog.
    std::optional<engine::Rect> getRestingBox() const override;
    // Oldest first; two only while the older slides out.
    const std::vector<engine::RefPtr<Dialog>>& getDialogs() const { return dialogs; }
    engine::LayerColor* getDim() const { return dim; }

protected:
    ~DialogWidget() override = default;

private:
    void initialize();
    // Takes `dialog` out of the scene and the list.
    void dropDialog(Dialog* dialog);
    void finishClosing();

    const DialogTable& table_;
    std::function<void()> screenFreed_;
    std::function<void()> presented_;
    std::vector<engine::RefPtr<Dialog>> dialogs;
    engine::LayerColor* dim = nullptr; // child
    Dialog* closing_ = nullptr;        // the newest dialog while hide slides it out; in `dialogs`
    float restY_ = kRestY;             // where the newest dialog comes to rest
};
