#include "ui/PlayerInfo.h"

#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "ui/FrameSprite.h"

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

// Design points within the card (280 x 340 in our artwork). The three counters stand in a row across
// the top band, each mark above its count and a word saying what it counts, all above the card's rule;
// the name sits in the gold bar of the plate below the figure.
constexpr float kNameSize = 26, kCounterSize = 25, kHintSize = 17;
constexpr float kSeatMarkBelowCentre = 40;
constexpr float kStatusPlateY = -52;    // hangs below the card
constexpr float kNameY = -20;           // the middle of the plate's gold bar
constexpr float kNameMaxWidth = 150;    // the gold bar is 160 wide; longer names are narrowed to this
constexpr float kMonkeyRightOfCentre = 40, kMonkeyY = 6;
constexpr float kColumnsLeft = 24, kColumnWidth = 77; // the inner frame, in three columns
constexpr float kMarkY = 266, kCountY = 234, kHintY = 212;
constexpr float kHintPadding = 6; // between the words of two columns
constexpr engine::Color3B kWinsColour{30, 164, 153};
constexpr engine::Color3B kLossesColour{165, 62, 29};
constexpr engine::Color3B kDrawsColour{135, 121, 156};
constexpr engine::Color3B kNameColour{56, 29, 10};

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
    nameLabel->setColor(kNameColour);
    nameLabel->setAnchorPoint({0.5f, 0.5f});
    nameLabel->setPosition(card.width / 2, kNameY);
    addChild(nameLabel);

    addCounters();
    pushData(player);
}

void PlayerInfo::addCounters() {
    winsLabel = addCounter(0, "ic-win", "txt_wins", kWinsColour);
    drawsLabel = addCounter(1, "ic-draw", "txt_draws", kDrawsColour);
    lossesLabel = addCounter(2, "ic-lose", "txt_losses", kLossesColour);
}

engine::RefPtr<engine::Label> PlayerInfo::addCounter(int column, const char* markFrame, const char* hintKey,
                                                     engine::Color3B colour) {
    const float centre = kColumnsLeft + kColumnWidth * (float(column) + 0.5f);
    auto mark = frameSprite(markFrame);
    mark->setAnchorPoint({0.5f, 0});
    mark->setPosition(centre, kMarkY);
    addChild(mark);

    auto hint = engine::Label::createWithTTF(LanguageManager::getString(hintKey), ResourceManager::kFont, kHintSize);
    hint->setColor(colour);
    hint->setAnchorPoint({0.5f, 0});
    hint->setPosition(centre, kHintY);
    hint->scaleToFitWidth(kColumnWidth - kHintPadding);
    addChild(hint);

    auto count = engine::Label::createWithTTF("0", ResourceManager::kFont, kCounterSize);
    count->setColor(colour);
    count->setAnchorPoint({0.5f, 0});
    count->setPosition(centre, kCountY);
    addChild(count);
    return count;
}

void PlayerInfo::pushData(const MPlayer& player) {
    nameLabel->setString(player.name);
    nameLabel->scaleToFitWidth(kNameMaxWidth);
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
