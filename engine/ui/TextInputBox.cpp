/*
 * Holds the text and mirrors it into two labels inside a clipping node. Changes to the text, fonts
 * or masking end in refresh, which fills the labels, picks the visible one and lets placeLabels
 * position them. Typed input is cleaned, cut to the limit and offered to the subclass before it is
 * stored, and reported afterwards. Focus and keyboard change together: stopEditing reports the
 * end, dropFocus does not.
 */
#include "engine/ui/TextInputBox.h"

#include "engine/base/Utf8.h"
#include "engine/ui/Keyboard.h"

#include <algorithm>

namespace engine {

namespace {

constexpr const char* kBullet = "\xE2\x80\xA2"; // U+2022, one a masked character
constexpr float kDefaultFontSize = 24;          // points
constexpr Color3B kDefaultPlaceholderColor{192, 192, 192};

bool isControl(unsigned char byte) {
    // Bytes of multi-byte UTF-8 characters are 0x80 or above, so removing these never breaks a
    // character.
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

TextInputBox::TextInputBox(TextHAlignment alignment, float padding)
    : alignment_(alignment), padding_(padding), clip_(ClippingRectangleNode::create()),
      textLabel_(Label::create()), placeholderLabel_(Label::create()),
      touchListener_(TouchListener::create()) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    textLabel_->setSystemFont(kDefaultFontSize);
    placeholderLabel_->setSystemFont(kDefaultFontSize);
    placeholderLabel_->setColor(kDefaultPlaceholderColor);
    clip_->addChild(placeholderLabel_);
    clip_->addChild(textLabel_);
    addChild(clip_);

    // Claims without swallowing: see the header.
    auto inside = [this](const Touch& touch) {
        const Vec2 local = convertToNodeSpace(touch.location);
        return Rect(Vec2(), getContentSize()).containsPoint(local);
    };
    touchListener_->onTouchBegan = inside;
    // The touch must also end inside: a finger that slides off the box before lifting does not
    // open the keyboard.
    touchListener_->onTouchEnded = [this, inside](const Touch& touch) {
        if (inside(touch)) openKeyboard();
    };
    addEventListener(touchListener_);
    refresh();
}

TextInputBox::~TextInputBox() {
    // No subclass or delegate may be called from here: only the keyboard is closed.
    if (hasFocus()) Keyboard::close();
}

void TextInputBox::setText(const std::string& text) {
    text_ = cleaned(text);
    // The limit counts characters, not bytes, so a multi-byte character is kept whole or dropped.
    if (maxLength_ > 0) text_ = std::string(utf8::firstCharacters(text_, std::size_t(maxLength_)));
    refresh();
}

void TextInputBox::setPlaceholder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void TextInputBox::setFont(const std::string& fontFileOrSystemName, float fontSize) {
    textLabel_->setFont(fontFileOrSystemName, fontSize);
    // The placeholder follows the text's font only until it has been given one of its own.
    if (!placeholderFontSet_) placeholderLabel_->setFont(fontFileOrSystemName, fontSize);
    refresh();
}

void TextInputBox::setFontColor(Color3B color) {
    textLabel_->setColor(color);
}

void TextInputBox::setPlaceholderFont(const std::string& fontFileOrSystemName, float fontSize) {
    placeholderFontSet_ = true;
    placeholderLabel_->setFont(fontFileOrSystemName, fontSize);
    refresh();
}

void TextInputBox::setPlaceholderFontColor(Color3B color) {
    placeholderLabel_->setColor(color);
}

void TextInputBox::setMaxLength(int characters) {
    maxLength_ = std::max(characters, 0);
    // Setting the text again applies the new limit to what is already there, without a change
    // notice.
    setText(text_);
}

void TextInputBox::setMasked(bool masked) {
    masked_ = masked;
    refresh();
}

void TextInputBox::openKeyboard() {
    if (hasFocus() || !allowOpen()) return;
    // The other box is stopped without asking its allowClose, so it cannot refuse to give up
    // focus. This comes before focus() and Keyboard::open(), because stopping it blurs it and
    // closes the keyboard.
    if (auto* other = dynamic_cast<TextInputBox*>(TextInputTarget::getFocused())) other->stopEditing();
    focus();
    Keyboard::open();
    refresh();
    didBeginEditing();
}

void TextInputBox::closeKeyboard() {
    if (!hasFocus() || !allowClose()) return;
    stopEditing();
}

void TextInputBox::stopEditing() {
    dropFocus();
    didEndEditing();
}

void TextInputBox::dropFocus() {
    // Focus goes before refresh, since placeLabels reads isEditing() to decide which end of a long
    // text to show.
    blur();
    Keyboard::close();
    refresh();
}

void TextInputBox::insertText(std::string_view utf8) {
    std::string piece = cleaned(utf8);
    if (maxLength_ > 0) {
        const std::size_t used = utf8::countCharacters(text_);
        // With a limit of 10 and 8 characters present, room is 2, so typing 5 inserts the first 2.
        // The comparison keeps the unsigned subtraction from wrapping below zero.
        const std::size_t room = used >= std::size_t(maxLength_) ? 0 : std::size_t(maxLength_) - used;
        piece = std::string(utf8::firstCharacters(piece, room));
    }
    // Input that is empty after cleaning and cutting is dropped without asking the subclass, so a
    // full box causes no allowInsert call.
    if (piece.empty() || !allowInsert(piece)) return;
    text_ += piece;
    refresh();
    didChangeText();
}

void TextInputBox::deleteBackward() {
    if (text_.empty()) return;
    // For "a" followed by a two-byte character, start is 1: the subclass is shown those two bytes,
    // and erasing from 1 leaves "a".
    const std::size_t start = utf8::lastCharacterStart(text_);
    if (!allowDelete(std::string_view(text_).substr(start))) return;
    text_.erase(start);
    refresh();
    didChangeText();
}

void TextInputBox::returnPressed() {
    didReturn();
}

void TextInputBox::setContentSize(Size size) {
    Node::setContentSize(size);
    placeLabels();
}

void TextInputBox::onExit() {
    // Quietly: the delegate is often the parent that is leaving with us.
    if (hasFocus()) dropFocus();
    // Focus is dropped before the base class takes the node out of the scene.
    Node::onExit();
}

void TextInputBox::setSizeFollowsText(bool follows) {
    sizeFollowsText_ = follows;
    refresh();
}

std::string TextInputBox::cleaned(std::string_view text) const {
    std::string valid = utf8::validOnly(text);
    std::erase_if(valid, [](char c) { return isControl(static_cast<unsigned char>(c)); });
    return valid;
}

void TextInputBox::refresh() {
    if (masked_) {
        std::string bullets;
        for (std::size_t i = utf8::countCharacters(text_); i > 0; --i)
            bullets += kBullet;
        textLabel_->setString(bullets);
    } else {
        textLabel_->setString(text_);
    }
    placeholderLabel_->setString(placeholder_);
    textLabel_->setVisible(!text_.empty());
    placeholderLabel_->setVisible(text_.empty());
    if (sizeFollowsText_) {
        const Label& shown = text_.empty() ? *placeholderLabel_ : *textLabel_;
        // The base version is called because the override would run placeLabels, which follows
        // below anyway.
        Node::setContentSize(shown.getContentSize());
    }
    placeLabels();
}

void TextInputBox::placeLabels() {
    const Size box = getContentSize();
    clip_->setClippingRegion(Rect(Vec2(), box));
    // Clip only a fixed box: a box that takes its text's size has nothing to cut (and outlines or
    // descenders may reach a point beyond the measured size).
    clip_->setClippingEnabled(!sizeFollowsText_);
    for (Label* label : {textLabel_.get(), placeholderLabel_.get()}) {
        const float width = label->getContentSize().width;
        // With a box 200 wide and padding 10, room is 180. A text 250 wide is too long: while
        // editing x is 200 - 10 - 250 = -60, so its end shows; otherwise x is 10 and its beginning
        // shows. A placeholder that is too long keeps to the left in both cases.
        const float room = box.width - 2 * padding_;
        TextHAlignment alignment = alignment_;
        if (width > room)
            alignment =
                isEditing() && label == textLabel_.get() ? TextHAlignment::Right : TextHAlignment::Left;
        const float x = alignment == TextHAlignment::Left     ? padding_
                        : alignment == TextHAlignment::Center ? (box.width - width) / 2
                                                              : box.width - padding_ - width;
        label->setAnchorPoint(Vec2(0, 0.5f));
        // A box that follows its text is exactly as wide as the label, so the padding would push
        // the text out of it.
        label->setPosition(sizeFollowsText_ ? 0 : x, box.height / 2);
    }
}

} // namespace engine
