/*
 * Connects the hooks of TextInputBox to a delegate whose answer has the opposite sense: true from
 * the delegate means refuse, so each allow method negates it. With no delegate everything is
 * allowed. The two create functions differ in whether the box follows its text or keeps given
 * dimensions.
 */
#include "engine/ui/TextField.h"

namespace engine {

RefPtr<TextField> TextField::create(const std::string& placeholder, const std::string& fontFileOrSystemName,
                                    float fontSize) {
    RefPtr<TextField> field = make<TextField>(TextHAlignment::Left);
    field->setSizeFollowsText(true);
    field->setFont(fontFileOrSystemName, fontSize);
    field->setPlaceholder(placeholder);
    return field;
}

RefPtr<TextField> TextField::create(const std::string& placeholder, Size dimensions, TextHAlignment alignment,
                                    const std::string& fontFileOrSystemName, float fontSize) {
    RefPtr<TextField> field = make<TextField>(alignment);
    field->setContentSize(dimensions);
    field->setFont(fontFileOrSystemName, fontSize);
    field->setPlaceholder(placeholder);
    return field;
}

TextField::TextField(TextHAlignment alignment) : TextInputBox(alignment, 0) {}

bool TextField::allowInsert(std::string_view text) {
    return !delegate_ || !delegate_->onTextFieldInsertText(this, text.data(), text.size());
}

bool TextField::allowDelete(std::string_view text) {
    return !delegate_ || !delegate_->onTextFieldDeleteBackward(this, text.data(), text.size());
}

bool TextField::allowOpen() {
    return !delegate_ || !delegate_->onTextFieldAttachWithIME(this);
}

bool TextField::allowClose() {
    return !delegate_ || !delegate_->onTextFieldDetachWithIME(this);
}

void TextField::didReturn() {
    // A true answer keeps the keyboard open. Otherwise closeKeyboard asks the delegate again,
    // through allowClose, so it can still refuse the closing.
    if (delegate_ && delegate_->onTextFieldInsertText(this, "\n", 1)) return;
    closeKeyboard();
}

} // namespace engine
