#include "engine/ui/MenuItem.h"

namespace engine {

RefPtr<MenuItem> MenuItem::create(MenuCallback callback) {
    return make<MenuItem>(std::move(callback));
}

MenuItem::MenuItem(MenuCallback callback) : callback_(std::move(callback)) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may drop the last other reference to this item (closing its dialog).
    RefPtr<MenuItem> self(this);
    MenuCallback callback = callback_; // and may replace itself
    callback(this);
}

} // namespace engine
