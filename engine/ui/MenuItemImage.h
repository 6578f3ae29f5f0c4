#pragma once
// MenuItemImage: a button shown by pictures — the normal one, the one while pressed, and the one
// while disabled. A missing pressed or disabled picture shows the normal one instead. The item takes
// the normal picture's size; the pictures are placed over it from its bottom left.
//
// The game's buttons use one frame for both looks, the pressed one tinted: createWithSpriteFrameName
// builds exactly that.
//
// Main thread only. The item keeps its pictures as children.

#include "engine/base/Color.h"
#include "engine/ui/MenuItem.h"

#include <string>

namespace engine {

// A button drawn with pictures (usually sprites).
class MenuItemImage : public MenuItem {
public:
    static RefPtr<MenuItemImage> create(const RefPtr<Node>& normal, const RefPtr<Node>& pressed,
                                        MenuCallback callback = {});
    static RefPtr<MenuItemImage> create(const RefPtr<Node>& normal, const RefPtr<Node>& pressed,
                                        const RefPtr<Node>& disabled, MenuCallback callback = {});
    // The sprite frame `frameName` as the normal picture, and a copy tinted `pressedTint` as the
    // pressed one. A frame that is not registered gives an item with empty pictures (size zero).
    static RefPtr<MenuItemImage> createWithSpriteFrameName(const std::string& frameName, Color3B pressedTint,
                                                           MenuCallback callback = {});

    explicit MenuItemImage(MenuCallback callback = {});

    void setNormalImage(const RefPtr<Node>& image);
    void setSelectedImage(const RefPtr<Node>& image);
    void setDisabledImage(const RefPtr<Node>& image);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return pressed_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void replaceImage(RefPtr<Node>& slot, const RefPtr<Node>& image);
    // Shows the one picture that fits the state.
    void updateImages();

    RefPtr<Node> normal_;
    RefPtr<Node> pressed_;
    RefPtr<Node> disabled_;
};

} // namespace engine
