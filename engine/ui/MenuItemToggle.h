#pragma once
// MenuItemToggle: a button that steps through two or more items (a sound switch: on, off). Only the
// selected one is shown; activating the toggle selects the next (after the last comes the first) and
// then runs the toggle's callback, which reads getSelectedIndex() to know the new state. The items'
// own callbacks never run. Pressing, enabling and disabling are passed to the shown item.
//
// The toggle takes the size of the shown item, which sits centred on it.
//
// Main thread only. The toggle keeps all its items; only the shown one is its child.

#include "engine/ui/MenuItem.h"

#include <vector>

namespace engine {

// A button that cycles through items.
class MenuItemToggle : public MenuItem {
public:
    static RefPtr<MenuItemToggle> create(MenuCallback callback, const std::vector<RefPtr<MenuItem>>& items);

    explicit MenuItemToggle(MenuCallback callback = {});

    void addSubItem(const RefPtr<MenuItem>& item);
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return items_; }
    // An index past the last item is ignored.
    void setSelectedIndex(std::size_t index);
    std::size_t getSelectedIndex() const { return index_; }
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void show(std::size_t index);

    std::vector<RefPtr<MenuItem>> items_;
    std::size_t index_ = 0;
};

} // namespace engine
