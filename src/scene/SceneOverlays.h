#pragma once
// SceneOverlays: the overlays of the main scene as the scene drives them — the dialog manager, the
// chat panel, the busy indicator, the toast and the broadcast banner. The overlays themselves are
// screens' code (ui/): they implement these faces, and the start-up wiring builds them for the scene
// (MainSceneParts::buildOverlays), which so needs none of their types. Main thread only.

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Sprite.h"
#include "scene/BaseWidget.h"
#include "scene/DialogType.h"
#include "scene/RoundNotes.h"

#include <functional>
#include <optional>
#include <string>

class Dialog;

// The dialog manager as the scene opens, closes and feeds it (DialogWidget).
class DialogOverlay : public BaseWidget {
public:
    // Builds dialog `type` and shows it; `round` is the finish dialog's.
    virtual void show(DialogType type, const std::string& userName, const std::string& password,
                      const RoundResult* round) = 0;
    using BaseWidget::show;
    // The dialog that takes touches (the newest), or nullptr.
    virtual Dialog* getCurrentDialog() const = 0;
    // Where the newest dialog's panel rests (design points); nothing without a dialog.
    virtual std::optional<engine::Rect> getRestingBox() const = 0;
    // The back key's way out of the newest dialog; false when it does not allow it.
    virtual bool dismiss() = 0;
    // A key other than back, for the newest dialog; true when it used the key.
    virtual bool takeKey(engine::KeyCode key) = 0;

protected:
    ~DialogOverlay() override = default;
};

// The chat panel as the scene opens and empties it (ChatWidget).
class ChatOverlay : public BaseWidget {
public:
    // Forgets the conversation.
    virtual void clear() = 0;

protected:
    ~ChatOverlay() override = default;
};

// A notice that shows one text: the toast, the broadcast banner.
class TextNotice : public engine::Sprite {
public:
    virtual void setText(const std::string& text) = 0;

protected:
    ~TextNotice() override = default;
};

// What the overlays call back in the scene.
struct OverlayHooks {
    std::function<void()> screenFreed;     // no dialog or chat is left up: the screen below takes input
    std::function<void()> dialogPresented; // a dialog has come up (a toast moves clear of it)
};

// The overlays, built for the scene, which adds them as its children.
struct SceneOverlays {
    engine::RefPtr<TextNotice> toast;     // rests at toastRest between messages
    engine::Vec2 toastRest;               // design points
    engine::RefPtr<TextNotice> broadcast; // shows the welcome text first
    engine::RefPtr<BaseWidget> progress;
    engine::RefPtr<DialogOverlay> dialogs;
    engine::RefPtr<ChatOverlay> chat;
};
