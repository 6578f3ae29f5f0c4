#include "ui/Broadcast.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "engine/scene/ClippingRectangleNode.h"

#include <algorithm>

namespace {
const engine::Vec2 kPosition{640, 743}; // design points: the banner hangs from here (anchor top centre)
} // namespace

engine::RefPtr<Broadcast> Broadcast::create(const std::string& text, int repeats) {
    auto banner = engine::make<Broadcast>();
    banner->setTexture(std::string(kTexture)); // preloaded by the loading screen: taken from the cache
    banner->setAnchorPoint({0.5f, 1});
    banner->setPosition(kPosition);
    banner->repeats = repeats;
    const engine::Size size = banner->getContentSize();

    auto strip = engine::ClippingRectangleNode::create({kCap, 0, size.width - 2 * kCap, size.height});
    banner->addChild(strip);
    // An invisible copy of the banner that carries the text inside the clip.
    auto holder = engine::Sprite::create(kTexture);
    holder->setOpacity(0);
    holder->setAnchorPoint({0, 0});
    holder->setPosition(0, 0);
    strip->addChild(holder);

    auto label = engine::Label::createWithSystemFont(text, "", kFontSize);
    label->setTextColor({255, 255, 255, 255});
    label->setAnchorPoint({0, 0.5f});
    holder->addChild(label);
    banner->textLabel = label.get();
    banner->placeAtStart();
    banner->setVisible(false);
    return banner;
}

void Broadcast::placeAtStart() {
    const engine::Size size = getContentSize();
    textLabel->setPosition(size.width - kCap, size.height / 2);
}

float Broadcast::getPassTime() const {
    const float bannerWidth = getContentSize().width, textWidth = textLabel->getContentSize().width;
    if (bannerWidth <= 0 || textWidth <= bannerWidth) return kPassSeconds;
    return kPassSeconds * textWidth / bannerWidth;
}

void Broadcast::setText(const std::string& text) {
    using namespace engine;
    setVisible(true);
    textLabel->setString(text);
    textLabel->stopAllActions();
    placeAtStart();

    // The closures reach the label and the banner through plain pointers: the actions run on the label,
    // and removing the banner from the tree stops them with it.
    const Size size = getContentSize();
    const float textWidth = textLabel->getContentSize().width;
    auto pass =
        Sequence::create({MoveTo::create(getPassTime(), {-(textWidth + kCap), size.height / 2}),
                          CallFunc::create([label = textLabel, x = size.width] { label->setPositionX(x); })});
    textLabel->runAction(Sequence::create({Repeat::create(pass, static_cast<unsigned>(std::max(repeats, 0))),
                                           CallFunc::create([this] { setVisible(false); })}));
}
