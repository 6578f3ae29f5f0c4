#pragma once
// Dialog: the framed panel every numbered dialog is built on — the "dg-common" picture, a title at its
// top, a menu whose origin is the panel's bottom centre, the type number the dialog was opened with,
// and whether a touch outside the panel closes it. Subclasses add their content and their buttons; each
// button runs an action the dialog manager sets right after creating the dialog.
//
// Not here: sliding in and out, the dim, or what a button does (DialogWidget decides and sets it).
// Main thread only: the button actions run in the input step of a frame. The dialog keeps its
// children; the dialog manager keeps the dialog until it has slid out.

#include "core/ResourceManager.h"
#include "engine/base/Color.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "scene/DialogType.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class MenuItemImage;
}

// What a dialog button runs when pressed; empty does nothing.
using DialogAction = std::function<void()>;

// The common base of the game's dialogs.
class Dialog : public engine::Sprite {
public:
    static constexpr const char* kPanelFrame = "dg-common";
    static constexpr const char* kFont = ResourceManager::kFont;
    static constexpr float kTitleFontSize = 70;   // points
    static constexpr float kContentFontSize = 40; // points
    static constexpr float kTitleInset = 20;      // points between the title and the panel's edges
    static constexpr float kBannerMiddle = 64;    // points from the panel's top to its banner's middle
    static constexpr engine::Color3B kContentColor{75, 60, 79};

    static engine::RefPtr<Dialog> create(const std::string& title, DialogType type);

    // A touch that ended inside the panel and on none of its buttons (the manager forwards it).
    virtual void onTouchEnded(const engine::Touch&) {}
    // A key other than back released while this is the newest dialog; true when the dialog used it.
    virtual bool takeKey(engine::KeyCode) { return false; }

    // What a way out without a choice (a touch outside, the back key) does instead of closing the
    // dialog; empty: it closes. Set by the dialog's builder.
    DialogAction dismissAction;

    int getType() const { return dialogNumber(type); }
    bool isType(DialogType other) const { return type == other; }
    bool isType(int number) const { return getType() == number; }
    bool canHideTouched() const { return hideOnTouchOutside; }
    // Expires when the dialog is freed: a web answer checks it before it looks at the dialog that asked.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

    engine::Menu* menu = nullptr;        // child: at the panel's bottom centre
    engine::Label* titleLabel = nullptr; // child

protected:
    ~Dialog() override = default;

    // The panel, the title and the menu; subclasses call it first thing in their factory.
    void initialize(const std::string& title, DialogType dialogType);
    // Puts the title's glyphs themselves (not the font's line box) centred on `point` (panel points).
    void centreTitleOn(engine::Vec2 point);
    // A content text in the dialogs' text style, centred on `position` (panel points), wrapped to
    // `wrapWidth` points.
    engine::Label* addContent(const std::string& text, engine::Vec2 position, float wrapWidth);
    // A button of frame `frame` at `position` in the menu. It runs whatever `action` holds when it is
    // pressed, so the action may be set after the button is made; `action` must be a member of this
    // dialog (the button keeps its address).
    engine::MenuItemImage* addButton(const std::string& frame, engine::Vec2 position,
                                     const DialogAction& action);

    DialogType type = DialogType::Exit;
    bool hideOnTouchOutside = false;

private:
    std::shared_ptr<const char> lifetime_ = std::make_shared<const char>();
};
