#include "ui/PlayerInfo.h"

#include "core/ResourceManager.h"

#include <string>
#include <utility>

namespace {

constexpr const char* kFrame = "ic-shop-bg";
constexpr const char* kStatusFrame = "ic-shop-status";
constexpr const char* kSeatZeroFrame = "ic-o";
constexpr const char* kOtherSeatFrame = "ic-sq";
constexpr const char* kMonkeyJson = "drawable/skel/monkey.json";
constexpr const char* kMonkeyAtlas = "drawable/skel/monkey.atlas";
constexpr const char* kIdle = "idle";
constexpr float kMonkeyScale = 1.6f;

// Design points within the card.
constexpr float kNameSize = 40, kCounterSize = 25;
constexpr float kNameFromTop = 25;
constexpr float kSeatMarkBelowCentre = 40;
constexpr float kStatusPlateY = -52; // hangs below the card
constexpr float kMonkeyRightOfCentre = 40, kMonkeyY = 6;
const engine::Vec2 kWinsMark{22, 250}, kWinsLabel{74, 255};
const engine::Vec2 kLossesMark{22, 200}, kLossesLabel{74, 205};
const engine::Vec2 kDrawsMark{145, 225}, kDrawsLabel{205, 230};
constexpr engine::Color3B kWinsColour{30, 164, 153};
constexpr engine::Color3B kLossesColour{165, 62, 29};
constexpr engine::Color3B kDrawsColour{135, 121, 156};

engine::RefPtr<engine::Sprite> frameSprite(const char* frame) {
    return engine::Sprite::createWithSpriteFrame(ResourceManager::getInstance().getFrame(frame));
}

} // namespace

engine::RefPtr<PlayerInfo> PlayerInfo::create(const MPlayer& player) {
    auto card = engine::make<PlayerInfo>();
    card->initialize(player);
    return card;
}

void PlayerInfo::initialize(const MPlayer& player) {
    setSpriteFrame(ResourceManager::getInstance().getFrame(kFrame));
    const engine::Size card = getContentSize();

    seatMark = frameSprite(kSeatZeroFrame);
    seatMark->setPosition(card.width / 2, card.height / 2 - kSeatMarkBelowCentre);
    addChild(seatMark);

    auto plate = frameSprite(kStatusFrame);
    plate->setAnchorPoint({0.5f, 0.0f});
    plate->setPosition(card.width / 2, kStatusPlateY);
    addChild(plate);

    monkey = engine::SkeletonAnimation::createWithJsonFile(kMonkeyJson, kMonkeyAtlas);
    monkey->setAnchorPoint({0.5f, 0.0f});
    monkey->setScale(kMonkeyScale);
    monkey->setPosition(card.width / 2 + kMonkeyRightOfCentre, kMonkeyY);
    addChild(monkey);

    nameLabel = engine::Label::createWithTTF("", ResourceManager::kFont, kNameSize, {},
                                             engine::TextHAlignment::Center);
    nameLabel->setAnchorPoint({0.5f, 1.0f});
    nameLabel->setPosition(card.width / 2, card.height - kNameFromTop);
    addChild(nameLabel);

    addMarks();
    pushData(player);
}

void PlayerInfo::addMarks() {
    const std::pair<const char*, engine::Vec2> marks[] = {
        {"ic-win", kWinsMark}, {"ic-lose", kLossesMark}, {"ic-draw", kDrawsMark}};
    for (const auto& [frame, at] : marks) {
        auto mark = frameSprite(frame);
        mark->setAnchorPoint({0, 0});
        mark->setPosition(at);
        addChild(mark);
    }
    winsLabel = addCounter(kWinsColour, kWinsLabel);
    lossesLabel = addCounter(kLossesColour, kLossesLabel);
    drawsLabel = addCounter(kDrawsColour, kDrawsLabel);
}

engine::RefPtr<engine::Label> PlayerInfo::addCounter(engine::Color3B colour, engine::Vec2 at) {
    auto label = engine::Label::createWithTTF("0", ResourceManager::kFont, kCounterSize);
    label->setColor(colour);
    label->setAnchorPoint({0, 0});
    label->setPosition(at);
    addChild(label);
    return label;
}

void PlayerInfo::pushData(const MPlayer& player) {
    nameLabel->setString(player.name);
    winsLabel->setString(std::to_string(player.win));
    drawsLabel->setString(std::to_string(player.draw));
    lossesLabel->setString(std::to_string(player.lose));
}

void PlayerInfo::setPos(int seat) {
    seatMark->setSpriteFrame(
        ResourceManager::getInstance().getFrame(seat == 0 ? kSeatZeroFrame : kOtherSeatFrame));
}

void PlayerInfo::show() {
    monkey->setAnimation(0, kIdle, true);
}

void PlayerInfo::hide() {
    monkey->setAnimation(0, kIdle, false);
}
