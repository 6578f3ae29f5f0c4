/*
 * Builds the toast's panel with a centred label and fits each text to it; create passes its first
 * text through setText, so first and later messages are shrunk alike.
 */
#include "ui/Toast.h"

engine::RefPtr<Toast> Toast::create(const std::string& text) {
    auto toast = engine::make<Toast>();
    toast->setTexture(std::string(kTexture)); // preloaded by the loading screen: taken from the cache
    toast->setPosition(kRestPosition);
    const engine::Size size = toast->getContentSize();
    auto label = engine::Label::createWithTTF("", kFont, kFontSize, {}, engine::TextHAlignment::Center,
                                              engine::TextVAlignment::Center);
    label->setTextColor({255, 255, 255, 255});
    label->setPosition(size.width / 2, size.height / 2);
    toast->addChild(label);
    toast->textLabel = label.get();
    toast->setText(text);
    return toast;
}

void Toast::setText(const std::string& text) {
    textLabel->setString(text);
    // With a panel 600 wide, room is 520: a text 1040 wide gets scale 0.5, and one 300 wide goes
    // back to 1 after a longer message.
    const float room = getContentSize().width - 2 * kTextInset, wide = textLabel->getContentSize().width;
    textLabel->setScale(wide > room ? room / wide : 1.0f);
}
