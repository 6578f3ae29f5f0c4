#pragma once
// Menu: a screen-sized layer that holds menu items and turns touches into presses and activations.
//
// Touch handling (one touch at a time; the menu claims the touches it takes and swallows them):
//   state     event                               next
//   idle      begin on an enabled, visible item   pressed (the item shows its pressed look)
//   idle      begin anywhere else                 idle (not claimed: the touch goes on to what is behind)
//   pressed   move onto another item              pressed (that item pressed instead)
//   pressed   move off every item                 pressed, nothing shown pressed
//   pressed   end on an item                      idle (that item released, then activated)
//   pressed   end off every item / cancelled      idle (item released, nothing activated)
// (An end counts as a last move first, so it activates the item it lands on.)
// Items are found front-most first among the menu's direct children, by their bounding boxes. A
// disabled menu, or one that is hidden (itself or an ancestor), claims nothing; disabling it during a
// touch releases the pressed item without activating it.
//
// The menu starts at (0, 0) with its anchor at the bottom left and the design area as its size, so an
// item's position is its place on screen when the menu is not moved.
//
// Main thread only; activations run in the input step of a frame and may remove the menu.

#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"

#include <vector>

namespace engine {

// A group of buttons and their touch handling.
class Menu : public Layer {
public:
    static RefPtr<Menu> create();
    static RefPtr<Menu> createWithItems(const std::vector<RefPtr<MenuItem>>& items);

    Menu();

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // The item pressed by the touch in progress, or nullptr.
    MenuItem* getPressedItem() const { return pressed_.get(); }

    void onExit() override;

private:
    // The front-most enabled, visible item under `worldPoint`, or nullptr.
    MenuItem* itemAt(Vec2 worldPoint) const;
    bool touchBegan(const Touch& touch);
    void touchMoved(const Touch& touch);
    void touchEnded(const Touch& touch);
    void releasePressed();

    RefPtr<TouchListener> listener_;
    RefPtr<MenuItem> pressed_; // kept while pressed: a callback elsewhere may remove the item
    bool tracking_ = false;    // this menu claimed the touch in progress
    bool enabled_ = true;
};

} // namespace engine
