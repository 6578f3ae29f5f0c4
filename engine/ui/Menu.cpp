/*
 * Turns one touch at a time into a press and perhaps an activation. The listener's callbacks feed
 * touchBegan, touchMoved and touchEnded, which find items with itemAt and share tracking_ and
 * pressed_. Disabling the menu, leaving the scene, and a touch's end or cancellation all go
 * through releasePressed, which clears that state.
 */
#include "engine/ui/Menu.h"

namespace engine {

RefPtr<Menu> Menu::create() {
    return make<Menu>();
}

RefPtr<Menu> Menu::createWithItems(const std::vector<RefPtr<MenuItem>>& items) {
    RefPtr<Menu> menu = create();
    for (const RefPtr<MenuItem>& item : items)
        menu->addChild(item);
    return menu;
}

Menu::Menu() : listener_(TouchListener::create()) {
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](const Touch& touch) { return touchBegan(touch); };
    listener_->onTouchMoved = [this](const Touch& touch) { touchMoved(touch); };
    listener_->onTouchEnded = [this](const Touch& touch) { touchEnded(touch); };
    listener_->onTouchCancelled = [this](const Touch&) { releasePressed(); };
    addEventListener(listener_);
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    listener_->setEnabled(enabled);
    if (!enabled) releasePressed();
}

void Menu::onExit() {
    releasePressed();
    Layer::onExit();
}

MenuItem* Menu::itemAt(Vec2 worldPoint) const {
    const Vec2 local = convertToNodeSpace(worldPoint);
    const auto& children = getChildren();
    // Backwards, because later children are in front.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        auto* item = dynamic_cast<MenuItem*>(child->get());
        if (item && item->isVisible() && item->isEnabled() && item->getBoundingBox().containsPoint(local))
            return item;
    }
    return nullptr;
}

bool Menu::touchBegan(const Touch& touch) {
    // A second touch is refused while one is tracked, so it cannot take over the pressed item.
    if (!enabled_ || tracking_) return false;
    MenuItem* item = itemAt(touch.location);
    if (!item) return false;
    tracking_ = true;
    pressed_ = item;
    item->selected();
    return true;
}

void Menu::touchMoved(const Touch& touch) {
    if (!tracking_) return;
    MenuItem* item = itemAt(touch.location);
    // Moves within the same item, or still off every item, stop here, so its look changes only on
    // crossing an edge.
    if (item == pressed_.get()) return;
    if (pressed_) pressed_->unselected();
    pressed_ = item;
    if (item) item->selected();
}

void Menu::touchEnded(const Touch& touch) {
    if (!tracking_) return;
    touchMoved(touch); // the end may land on another item than the last move
    // This reference keeps the item alive after pressed_ is cleared and while its callback runs.
    RefPtr<MenuItem> item = pressed_;
    releasePressed();
    // An item taken out of the menu during the touch is not activated. The call comes last because
    // the callback may remove the menu, so no member may be used after it.
    if (item && item->getParent() == this) item->activate();
}

void Menu::releasePressed() {
    tracking_ = false;
    if (RefPtr<MenuItem> item = std::move(pressed_)) item->unselected();
}

} // namespace engine
