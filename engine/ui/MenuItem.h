#pragma once
// MenuItem: one button of a menu — enabled or not, pressed (selected) or not, and the callback that
// runs when it is activated (a touch that started on it is released on it). The base draws nothing;
// MenuItemImage and MenuItemToggle give it a look. Children added to an item (a caption) are drawn
// with it.
//
// The menu that holds the item does the touch handling and calls selected(), unselected() and
// activate(); code may call activate() itself too. The callback runs on the main thread (in the input
// step when a touch activates the item) and may remove the item or its menu.
//
// Anchor starts at the centre (0.5, 0.5). Main thread only.

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

#include <functional>

namespace engine {

// What a menu item runs when activated; `sender` is the item.
using MenuCallback = std::function<void(Ref* sender)>;

// Base of the menu's buttons.
class MenuItem : public Node {
public:
    static RefPtr<MenuItem> create(MenuCallback callback = {});
    explicit MenuItem(MenuCallback callback = {});

    void setCallback(MenuCallback callback) { callback_ = std::move(callback); }
    // Runs the callback, when the item is enabled.
    virtual void activate();
    // The pressed look on and off.
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    // A disabled item is not pressed by touches and its callback does not run.
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

private:
    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

} // namespace engine
