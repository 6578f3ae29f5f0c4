#include "engine/ui/TextInputBox.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "engine/base/Utf8.h"
#include "engine/ui/Keyboard.h"

#include <algorithm>

namespace engine {

namespace {

constexpr const char* kBullet = "\xE2\x80\xA2"; // U+2022, one a masked character
constexpr float kDefaultFontSize = 24;          // points
constexpr Color3B kDefaultPlaceholderColor{192, 192, 192};
constexpr Color3B kDefaultFocusColor{255, 204, 51};
constexpr float kCaretWidth = 2;        // points
constexpr float kCaretGap = 2;          // points between the text's end and the caret
constexpr float kCaretBlinkSeconds = 0.5f; // shown, then hidden, as long each
constexpr float kFocusFrameWidth = 3;   // points, inside the box's edge

bool isControl(unsigned char byte) {
    // Bytes of multi-byte UTF-8 characters are 0x80 or above, so removing these never breaks a
    // character.
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

TextInputBox::TextInputBox(TextHAlignment alignment, float padding)
    : alignment_(alignment), padding_(padding), clip_(ClippingRectangleNode::create()),
      textLabel_(Label::create()), placeholderLabel_(Label::create()),
      caret_(LayerColor::create(Color4B(255, 255, 255, 255))), focusFrame_(DrawNode::create()),
      focusColor_(kDefaultFocusColor), touchListener_(TouchListener::create()) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    textLabel_->setSystemFont(kDefaultFontSize);
    placeholderLabel_->setSystemFont(kDefaultFontSize);
    placeholderLabel_->setColor(kDefaultPlaceholderColor);
    clip_->addChild(placeholderLabel_);
    clip_->addChild(textLabel_);
    clip_->addChild(caret_);
    addChild(clip_);
    addChild(focusFrame_);
    showFocus(false);

    // Claims without swallowing: see the header. The press takes the focus, not the release: keys
    // typed while the button is still down (a quick player) must not be lost.
    touchListener_->onTouchBegan = [this](const Touch& touch) {
        const Vec2 local = convertToNodeSpace(touch.location);
        if (!Rect(Vec2(), getContentSize()).containsPoint(local)) return false;
        openKeyboard();
        return true;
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
    placeCaret();
}

void TextInputBox::setPlaceholderFont(const std::string& fontFileOrSystemName, float fontSize) {
    placeholderFontSet_ = true;
    placeholderLabel_->setFont(fontFileOrSystemName, fontSize);
    refresh();
}

void TextInputBox::setPlaceholderFontColor(Color3B color) {
    placeholderLabel_->setColor(color);
}

void TextInputBox::setFocusColor(Color3B color) {
    focusColor_ = color;
    drawFocusFrame();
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
    if (auto* other = dynamic_cast<TextInputBox*>(TextInputTarget::getFocused())) other->stopEditing();
    focus();
    Keyboard::open();
    showFocus(true);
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
    blur();
    Keyboard::close();
    showFocus(false);
    refresh();
}

void TextInputBox::showFocus(bool on) {
    focusFrame_->setVisible(on);
    caret_->stopAllActions();
    caret_->setVisible(on);
    if (!on) return;
    // Steady for a moment from now (each change of the text comes back here), then blinking.
    caret_->runAction(RepeatForever::create(Sequence::create(
        {DelayTime::create(kCaretBlinkSeconds),
         CallFunc::create([caret = caret_.get()] { caret->setVisible(!caret->isVisible()); })})));
}

void TextInputBox::insertText(std::string_view utf8) {
    std::string piece = cleaned(utf8);
    if (maxLength_ > 0) {
        const std::size_t used = utf8::countCharacters(text_);
        const std::size_t room = used >= std::size_t(maxLength_) ? 0 : std::size_t(maxLength_) - used;
        piece = std::string(utf8::firstCharacters(piece, room));
    }
    if (piece.empty() || !allowInsert(piece)) return;
    text_ += piece;
    showFocus(hasFocus());
    refresh();
    didChangeText();
}

void TextInputBox::deleteBackward() {
    if (text_.empty()) return;
    const std::size_t start = utf8::lastCharacterStart(text_);
    if (!allowDelete(std::string_view(text_).substr(start))) return;
    text_.erase(start);
    showFocus(hasFocus());
    refresh();
    didChangeText();
}

void TextInputBox::returnPressed() {
    didReturn();
}

void TextInputBox::setContentSize(Size size) {
    Node::setContentSize(size);
    placeLabels();
    drawFocusFrame();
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
        Node::setContentSize(shown.getContentSize());
        drawFocusFrame();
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
        const float room = box.width - 2 * padding_;
        TextHAlignment alignment = alignment_;
        if (width > room)
            alignment =
                isEditing() && label == textLabel_.get() ? TextHAlignment::Right : TextHAlignment::Left;
        const float x = alignment == TextHAlignment::Left     ? padding_
                        : alignment == TextHAlignment::Center ? (box.width - width) / 2
                                                              : box.width - padding_ - width;
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(sizeFollowsText_ ? 0 : x, box.height / 2);
    }
    placeCaret();
}

// After the text; with no text, where the first character will go.
void TextInputBox::placeCaret() {
    const Label& shown = text_.empty() ? *placeholderLabel_ : *textLabel_;
    const float height = std::max(shown.getContentSize().height, textLabel_->getContentSize().height);
    caret_->setContentSize(Size(kCaretWidth, height));
    caret_->setColor(textLabel_->getColor());
    float x = textLabel_->getPosition().x + (text_.empty() ? 0 : textLabel_->getContentSize().width + kCaretGap);
    if (text_.empty() && !sizeFollowsText_) {
        const float box = getContentSize().width;
        x = alignment_ == TextHAlignment::Left     ? padding_
            : alignment_ == TextHAlignment::Center ? box / 2
                                                   : box - padding_;
    }
    caret_->setPosition(x, (getContentSize().height - height) / 2);
}

void TextInputBox::drawFocusFrame() {
    const Size box = getContentSize();
    const Color4B colour(focusColor_, 255);
    const float w = kFocusFrameWidth;
    focusFrame_->clear();
    focusFrame_->drawSolidRect(Vec2(0, 0), Vec2(box.width, w), colour);
    focusFrame_->drawSolidRect(Vec2(0, box.height - w), Vec2(box.width, box.height), colour);
    focusFrame_->drawSolidRect(Vec2(0, w), Vec2(w, box.height - w), colour);
    focusFrame_->drawSolidRect(Vec2(box.width - w, w), Vec2(box.width, box.height - w), colour);
}

} // namespace engine
