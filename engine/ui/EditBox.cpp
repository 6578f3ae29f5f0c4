#include "engine/ui/EditBox.h"

namespace engine {

namespace {
constexpr float kTextPadding = 10; // points between the box's left side and the text
} // namespace

RefPtr<EditBox> EditBox::create(Size size, const RefPtr<Scale9Sprite>& background) {
    return make<EditBox>(size, background);
}

EditBox::EditBox(Size size, const RefPtr<Scale9Sprite>& background)
    : TextInputBox(TextHAlignment::Left, kTextPadding), background_(background) {
    if (background_) {
        background_->setAnchorPoint(Vec2(0, 0));
        background_->setPosition(0, 0);
        addChild(background_, -1);
    }
    setContentSize(size);
}

void EditBox::setContentSize(Size size) {
    TextInputBox::setContentSize(size);
    if (background_) background_->setContentSize(size);
}

void EditBox::setInputFlag(InputFlag flag) {
    inputFlag_ = flag;
    setMasked(flag == InputFlag::Password);
}

void EditBox::didBeginEditing() {
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::didEndEditing() {
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void EditBox::didChangeText() {
    if (delegate_) delegate_->editBoxTextChanged(this, getText());
}

void EditBox::didReturn() {
    // The delegate may drop this box (close its dialog): keep it alive until the keyboard is closed.
    RefPtr<EditBox> self(this);
    if (delegate_) delegate_->editBoxReturn(this);
    closeKeyboard();
}

} // namespace engine
