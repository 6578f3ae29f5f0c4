/*
 * Keeps a list of items and has the one at index_ as its child. The index changes only in show,
 * which detaches the old item, then attaches, sizes and centres the new one and hands it the
 * toggle's enabled and pressed state.
 */
#include "engine/ui/MenuItemToggle.h"

namespace engine {

RefPtr<MenuItemToggle> MenuItemToggle::create(MenuCallback callback,
                                              const std::vector<RefPtr<MenuItem>>& items) {
    RefPtr<MenuItemToggle> toggle = make<MenuItemToggle>(std::move(callback));
    for (const RefPtr<MenuItem>& item : items)
        toggle->addSubItem(item);
    return toggle;
}

MenuItemToggle::MenuItemToggle(MenuCallback callback) : MenuItem(std::move(callback)) {}

void MenuItemToggle::addSubItem(const RefPtr<MenuItem>& item) {
    if (!item) return;
    items_.push_back(item);
    // The first item is shown at once; later ones are only stored until selected.
    if (items_.size() == 1) show(0);
}

void MenuItemToggle::setSelectedIndex(std::size_t index) {
    if (index >= items_.size() || index == index_) return;
    show(index);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return items_.empty() ? nullptr : items_[index_].get();
}

void MenuItemToggle::activate() {
    if (!isEnabled()) return;
    // The index moves before the callback runs, so the callback reads the new state. With three
    // items, index 2 gives (2 + 1) % 3 = 0. An empty toggle skips the modulo by zero but still
    // runs its callback.
    if (!items_.empty()) show((index_ + 1) % items_.size());
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    for (const RefPtr<MenuItem>& item : items_)
        item->setEnabled(enabled);
}

void MenuItemToggle::show(std::size_t index) {
    // For the first item added, index_ already names it although it is not yet a child, hence the
    // parent check.
    if (MenuItem* old = getSelectedItem(); old && old->getParent() == this) {
        old->unselected();
        removeChild(old);
    }
    index_ = index;
    MenuItem& item = *items_[index_];
    item.setEnabled(isEnabled());
    const Size size = item.getContentSize();
    setContentSize(size);
    item.setAnchorPoint(Vec2(0.5f, 0.5f));
    item.setPosition(size.width / 2, size.height / 2);
    addChild(RefPtr<MenuItem>(&item));
    if (isSelected()) item.selected();
}

} // namespace engine
