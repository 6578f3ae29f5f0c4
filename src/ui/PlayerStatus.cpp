/*
 * Shows one seat of the match room: a figure, a name, a ready text, a speech bubble and either the
 * player's own items or the competitor's wins. initialize creates every part once, with the
 * figures, panels and bubble hidden; setSkin then picks the monkey for the own side or the wolf
 * for the competitor and remembers the choice. showInfo fills the matching panel from the records
 * in DataHolder, and show runs it again, so changes made to a record in between appear at the next
 * show.
 */
#include "ui/PlayerStatus.h"

#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "ui/FrameSprite.h"

namespace {

constexpr const char* kCardFrame = "ic-player";
constexpr const char* kMonkeyJson = "drawable/skel/monkey.json";
constexpr const char* kMonkeyAtlas = "drawable/skel/monkey.atlas";
constexpr const char* kWolfJson = "drawable/skel/wolf.json";
constexpr const char* kWolfAtlas = "drawable/skel/wolf.atlas";
constexpr const char* kIdle = "idle";
constexpr float kFigureScale = 1.6f;

// Design points within the card (w, h its size).
constexpr float kWinsMarkLeftOfCentre = 10, kWinsMarkY = 225;
constexpr float kWinsLabelRightOfCentre = 10, kWinsLabelY = 220;
constexpr float kFigureRightOfCentre = 20;
constexpr float kNameAboveTop = 95;
constexpr float kStatusY = -65;
const engine::Vec2 kLeftBubble{-60, 130}, kRightBubble{310, 130};
// Item icons: the first stands 75 left of the centre, each next one 50 further right; the panel then
// moves left by half an icon step per icon so the row stays centred.
constexpr float kIconScale = 0.5f, kIconY = 220, kFirstIconLeftOfCentre = 75, kIconStep = 50;
constexpr float kItemsPanelX = 100, kItemsPanelShiftPerIcon = 25;

constexpr float kWinsSize = 35, kNameSize = 45, kStatusSize = 55;
constexpr engine::Color3B kWinsColour{30, 164, 153};
constexpr engine::Color3B kReadyColour{255, 210, 0};
constexpr engine::Color3B kNotReadyColour{104, 54, 76};

// Both figures start hidden but already idling; setSkin reveals one of them. The anchor at the
// feet makes the scale grow the figure upwards from its place.
engine::RefPtr<engine::SkeletonAnimation> figure(const char* json, const char* atlas, engine::Vec2 at) {
    auto skeleton = engine::SkeletonAnimation::createWithJsonFile(json, atlas);
    skeleton->setAnchorPoint({0.5f, 0});
    skeleton->setScale(kFigureScale);
    skeleton->setPosition(at);
    skeleton->setVisible(false);
    skeleton->setAnimation(0, kIdle, true);
    return skeleton;
}

} // namespace

engine::RefPtr<PlayerStatus> PlayerStatus::create(int seat) {
    auto card = engine::make<PlayerStatus>(seat);
    card->initialize();
    return card;
}

void PlayerStatus::initialize() {
    setSpriteFrame(ResourceManager::getInstance().getFrame(kCardFrame));
    setAnchorPoint({0.5f, 0});
    // The card starts fully transparent, and show and hide leave the opacity alone, so whoever
    // owns the card has to bring it in.
    setOpacity(0);
    const engine::Size card = getContentSize();

    itemsPanel = engine::Node::create();
    // Stays at the card's origin until showInfo shifts it, so the icons are placed in card
    // coordinates.
    itemsPanel->setAnchorPoint({0, 0});
    itemsPanel->setVisible(false);
    addChild(itemsPanel);
    addWinsPanel();

    const engine::Vec2 figureAt{card.width / 2 + kFigureRightOfCentre, 0};
    monkey = figure(kMonkeyJson, kMonkeyAtlas, figureAt);
    addChild(monkey);
    wolf = figure(kWolfJson, kWolfAtlas, figureAt);
    addChild(wolf);

    // A first frame only: showBubble sets the frame and the place for the seat each time it shows
    // the bubble.
    bubble = frameSprite("ic-msg-left");
    bubble->setAnchorPoint({0.5f, 0});
    bubble->setVisible(false);
    addChild(bubble);
    addLabels();
}

void PlayerStatus::addWinsPanel() {
    const engine::Size card = getContentSize();
    winsPanel = engine::Node::create();
    winsPanel->setAnchorPoint({0, 0});
    winsPanel->setVisible(false);
    addChild(winsPanel);

    auto mark = frameSprite("ic-win");
    // The mark ends 10 points left of the centre and the count starts 10 right of it, so a longer
    // number grows to the right without touching the mark.
    mark->setAnchorPoint({1, 0});
    mark->setPosition(card.width / 2 - kWinsMarkLeftOfCentre, kWinsMarkY);
    winsPanel->addChild(mark);
    winsLabel = engine::Label::createWithTTF("???", ResourceManager::kFont, kWinsSize);
    winsLabel->setColor(kWinsColour);
    winsLabel->setAnchorPoint({0, 0});
    winsLabel->setPosition(card.width / 2 + kWinsLabelRightOfCentre, kWinsLabelY);
    winsPanel->addChild(winsLabel);
}

void PlayerStatus::addLabels() {
    const engine::Size card = getContentSize();
    nameLabel = engine::Label::createWithTTF("???", ResourceManager::kFont, kNameSize, {},
                                             engine::TextHAlignment::Center);
    nameLabel->setColor(engine::Color3B::white());
    nameLabel->setAnchorPoint({0.5f, 0});
    nameLabel->setPosition(card.width / 2, card.height + kNameAboveTop);
    addChild(nameLabel);

    statusLabel = engine::Label::createWithTTF(LanguageManager::getString("txt_ready"), ResourceManager::kFont,
                                               kStatusSize, {}, engine::TextHAlignment::Center);
    statusLabel->setColor(kNotReadyColour);
    // Hung by its top edge 65 points below the card's bottom.
    statusLabel->setAnchorPoint({0.5f, 1});
    statusLabel->setPosition(card.width / 2, kStatusY);
    addChild(statusLabel);
}

void PlayerStatus::setName(const std::string& text) {
    nameLabel->setString(text);
    // The length is in bytes, so a letter that takes several bytes in UTF-8 counts several times.
    // The scale is set in both cases, so a short name after a long one returns to full size.
    nameLabel->setScale(text.size() < kLongNameBytes ? 1.0f : kLongNameScale);
}

// The text never changes; only its colour tells ready from not ready.
void PlayerStatus::setStatus(int value) {
    status = value;
    // Any value other than kReady shows as not ready.
    statusLabel->setColor(value == kReady ? kReadyColour : kNotReadyColour);
}

void PlayerStatus::showBubble(bool on) {
    if (on) {
        bubble->setSpriteFrame(ResourceManager::getInstance().getFrame(seat == 0 ? "ic-msg-left" : "ic-msg-right"));
        bubble->setPosition(seat == 0 ? kLeftBubble : kRightBubble);
    }
    bubble->setVisible(on);
}

void PlayerStatus::setSkin(RoomInfo info) {
    // For any other value the figures and panels stay as they were, but the value is still stored,
    // and show then restarts no figure.
    if (info == RoomInfo::Own || info == RoomInfo::Competitor) {
        const bool own = info == RoomInfo::Own;
        // The flag is the loop: the chosen figure idles on, the other plays its idle once while
        // hidden.
        monkey->setAnimation(0, kIdle, own);
        monkey->setVisible(own);
        wolf->setAnimation(0, kIdle, !own);
        wolf->setVisible(!own);
    }
    skin = info;
    showInfo(skin);
}

void PlayerStatus::showInfo(RoomInfo info) {
    if (info == RoomInfo::Own) {
        // The old icons go first; otherwise a second call would double the row, and addItemIcon,
        // which counts the list to find the next place, would start too far right.
        for (auto& icon : itemIcons)
            icon->removeFromParent();
        itemIcons.clear();
        itemsPanel->setVisible(true);
        winsPanel->setVisible(false);
        // One copy of the record, so the four tests below see the same state.
        const MPlayer player = DataHolder::_player.get();
        if (player.strength) addItemIcon("b-strength");
        if (player.clover) addItemIcon("b-clover");
        if (player.solution) addItemIcon("b-solution");
        // One icon however many bombs there are.
        if (player.bomb > 0) addItemIcon("b-bomb");
        // Needs the final icon count, so it follows the adding. One icon stands at centre - 75 and
        // the panel at 75, which gives the centre; four icons run from -75 to 75 and the panel
        // stays at 0.
        itemsPanel->setPositionX(kItemsPanelX - kItemsPanelShiftPerIcon * float(itemIcons.size()));
    } else if (info == RoomInfo::Competitor) {
        itemsPanel->setVisible(false);
        winsPanel->setVisible(true);
        winsLabel->setString(std::to_string(DataHolder::_competitor.get().win));
    }
}

void PlayerStatus::addItemIcon(const char* frame) {
    auto icon = frameSprite(frame);
    icon->setScale(kIconScale);
    icon->setAnchorPoint({0.5f, 0});
    // Taken before the icon joins the list, so the first gets 0 and the third stands at centre +
    // 25.
    const float i = float(itemIcons.size());
    icon->setPosition(getContentSize().width / 2 - kFirstIconLeftOfCentre + kIconStep * i, kIconY);
    itemsPanel->addChild(icon);
    itemIcons.push_back(icon);
}

void PlayerStatus::show() {
    if (skin == RoomInfo::Own) monkey->setAnimation(0, kIdle, true);
    if (skin == RoomInfo::Competitor) wolf->setAnimation(0, kIdle, true);
    // Reads the records again, as wins or items may have changed while the card was away.
    showInfo(skin);
}

void PlayerStatus::hide() {
    // Stops the looping on both figures, whatever the skin; visibility is untouched, and show
    // starts the loop again.
    monkey->setAnimation(0, kIdle, false);
    wolf->setAnimation(0, kIdle, false);
}
