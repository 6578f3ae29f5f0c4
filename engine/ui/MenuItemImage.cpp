/*
 * Shows one of up to three child pictures, chosen by the enabled and pressed flags kept in
 * MenuItem. The picture setters swap a node in its slot through replaceImage, while the overridden
 * state calls change the base flag first. Both paths end in updateImages, which works out the
 * visible picture afresh.
 */
#include "engine/ui/MenuItemImage.h"

#include "engine/scene/Sprite.h"

namespace engine {

namespace {
// Pictures sit under the item's own children (captions).
constexpr int kImageZ = -1;
} // namespace

RefPtr<MenuItemImage> MenuItemImage::create(const RefPtr<Node>& normal, const RefPtr<Node>& pressed,
                                            MenuCallback callback) {
    return create(normal, pressed, nullptr, std::move(callback));
}

RefPtr<MenuItemImage> MenuItemImage::create(const RefPtr<Node>& normal, const RefPtr<Node>& pressed,
                                            const RefPtr<Node>& disabled, MenuCallback callback) {
    RefPtr<MenuItemImage> item = make<MenuItemImage>(std::move(callback));
    item->setNormalImage(normal);
    item->setSelectedImage(pressed);
    item->setDisabledImage(disabled);
    return item;
}

RefPtr<MenuItemImage> MenuItemImage::createWithSpriteFrameName(const std::string& frameName,
                                                               Color3B pressedTint, MenuCallback callback) {
    // Tint and visibility belong to a node, so the two looks need two sprites even though they
    // share a frame.
    RefPtr<Sprite> pressed = Sprite::createWithSpriteFrameName(frameName);
    pressed->setColor(pressedTint);
    return create(Sprite::createWithSpriteFrameName(frameName), pressed, std::move(callback));
}

MenuItemImage::MenuItemImage(MenuCallback callback) : MenuItem(std::move(callback)) {}

void MenuItemImage::setNormalImage(const RefPtr<Node>& image) {
    // The slot is filled first because the size is read from it; a null image leaves the item with
    // size zero. The other two pictures do not affect the size.
    replaceImage(normal_, image);
    setContentSize(normal_ ? normal_->getContentSize() : Size());
}

void MenuItemImage::setSelectedImage(const RefPtr<Node>& image) {
    replaceImage(pressed_, image);
}

void MenuItemImage::setDisabledImage(const RefPtr<Node>& image) {
    replaceImage(disabled_, image);
}

void MenuItemImage::replaceImage(RefPtr<Node>& slot, const RefPtr<Node>& image) {
    if (slot == image) return;
    if (slot) removeChild(slot.get());
    slot = image;
    if (slot) {
        slot->setAnchorPoint(Vec2(0, 0));
        slot->setPosition(0, 0);
        addChild(slot, kImageZ);
    }
    updateImages();
}

void MenuItemImage::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemImage::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImages();
}

void MenuItemImage::updateImages() {
    Node* shown = normal_.get();
    // Disabled wins over pressed: an item that is both shows its disabled picture, or the normal
    // one when that is missing, because the pressed test below also requires the item to be
    // enabled.
    if (!isEnabled() && disabled_) shown = disabled_.get();
    if (isEnabled() && isSelected() && pressed_) shown = pressed_.get();
    for (Node* image : {normal_.get(), pressed_.get(), disabled_.get()})
        if (image) image->setVisible(image == shown);
}

} // namespace engine
