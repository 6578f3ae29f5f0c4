/*
 * Lays out a shop item's card once and afterwards just restyles it. create takes the size of the
 * on-sale frame and places the title, the description and the price tag from it; setStatus then
 * swaps the frame, the two text colours and the tag's visibility. setCost rewrites the number
 * alone, so look and price can be set in either order once create has returned.
 */
#include "ui/ItemInfo.h"

#include "core/ResourceManager.h"

namespace {

constexpr const char* kFrame = "item-holder";
constexpr const char* kSelectedFrame = "item-holder-s";
constexpr const char* kPriceTagFrame = "item-holder-sub";

// Sizes in points; margins are from the card's edges.
constexpr float kTitleSize = 28, kContentSize = 24, kPriceSize = 35;
constexpr float kTitleMargin = 10, kContentMargin = 24;
constexpr float kTitleFromTop = 10, kContentFromTop = 90;
const engine::Vec2 kPriceTagPosition{-10, 0}; // sticks out a little on the left
constexpr float kPriceInset = 5, kPriceDrop = 10;

// What differs between the two looks, apart from the tag, which setStatus shows or hides itself.
struct Look {
    const char* frame;
    engine::Color3B title;
    engine::Color3B content;
};
constexpr Look kOnSale{kFrame, {65, 219, 207}, {114, 84, 96}};
constexpr Look kOwned{kSelectedFrame, {255, 202, 160}, {166, 95, 15}};
constexpr engine::Color3B kPriceColour{255, 188, 57};

} // namespace

engine::RefPtr<ItemInfo> ItemInfo::create(const std::string& title, const std::string& content) {
    auto card = engine::make<ItemInfo>();
    card->initialize(title, content);
    return card;
}

void ItemInfo::initialize(const std::string& title, const std::string& content) {
    auto& resources = ResourceManager::getInstance();
    setSpriteFrame(resources.getFrame(kFrame));
    setAnchorPoint({0.5f, 0.0f});
    // Read after the frame is set, because the places below are worked out from the frame's size.
    const engine::Size card = getContentSize();

    // The margin covers both sides together: a card 300 wide gives lines of 290, with 5 free on
    // each side.
    titleLabel = engine::Label::createWithTTF(title, ResourceManager::kFont, kTitleSize,
                                              {card.width - kTitleMargin, 0}, engine::TextHAlignment::Center);
    titleLabel->setAnchorPoint({0.5f, 1.0f});
    titleLabel->setPosition(card.width / 2, card.height - kTitleFromTop);
    addChild(titleLabel);

    contentLabel = engine::Label::createWithSystemFont(
        content, "", kContentSize, {card.width - kContentMargin, 0}, engine::TextHAlignment::Center);
    // Hung by its top edge, so a longer description grows downwards and leaves the title alone.
    contentLabel->setAnchorPoint({0.5f, 1.0f});
    contentLabel->setPosition(card.width / 2, card.height - kContentFromTop);
    addChild(contentLabel);

    priceTag = engine::Sprite::createWithSpriteFrame(resources.getFrame(kPriceTagFrame));
    priceTag->setAnchorPoint({0.0f, 0.5f});
    priceTag->setPosition(kPriceTagPosition);
    addChild(priceTag);

    const engine::Size tag = priceTag->getContentSize();
    priceLabel = engine::Label::createWithTTF("0", ResourceManager::kFont, kPriceSize, {},
                                              engine::TextHAlignment::Center);
    priceLabel->setColor(kPriceColour);
    // Measured in the tag's own space, as the label is its child: a 100 x 60 tag puts the price at
    // (55, 20).
    priceLabel->setPosition(kPriceInset + tag.width / 2, tag.height / 2 - kPriceDrop);
    priceTag->addChild(priceLabel);

    // Comes last because setStatus uses the tag and both text labels.
    setStatus(false);
}

void ItemInfo::setStatus(bool selected) {
    selected_ = selected;
    const Look& look = selected ? kOwned : kOnSale;
    // The children are not placed again here, so the layout counts on both frames having the same
    // size.
    setSpriteFrame(ResourceManager::getInstance().getFrame(look.frame));
    priceTag->setVisible(!selected);
    titleLabel->setColor(look.title);
    contentLabel->setColor(look.content);
}

void ItemInfo::setCost(int cost) {
    priceLabel->setString(std::to_string(cost));
}
