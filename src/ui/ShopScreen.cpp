/*
 * Builds the shop's nodes and changes their looks, while buying, go and back are left to onItem,
 * onBomb, onGo and onBack, which ShopLayer overrides. initialize() creates the labels, cards,
 * buttons and menu that the other methods use without a null check, so it has to run before them;
 * it leaves the screen hidden and disabled. A ShopItem's index ties together its row in
 * kItemLooks, its button and its card. The count of bombs bought is kept here, raised and cleared
 * by ShopLayer, and sent by it on go.
 */
#include "ui/ShopScreen.h"

#include "core/AudioManager.h"
#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "engine/scene/Sprite.h"
#include "ui/FrameSprite.h"
#include "ui/GameButton.h"

namespace {

// What sets the three one-at-a-time items apart, in ShopItem order.
struct ItemLook {
    const char* buttonFrame;
    float buttonX; // design points; buttons rest at kUnselectedY
    float cardX;
    const char* titleKey;
    const char* contentKey;
    // The record's flag for this item, as a pointer to member, so one code path serves all three
    // items.
    bool MPlayer::*held;
};
// Rows are found by index(item), so a row out of place would give an item another one's picture,
// texts and held flag without any error.
constexpr ItemLook kItemLooks[ShopScreen::kShopItemCount] = {
    {"ic-strength", 100, 153, "item_strength_title", "item_strength_content", &MPlayer::strength},
    {"ic-clover", 320, 381, "item_clover_title", "item_clover_content", &MPlayer::clover},
    {"ic-solution", 550, 605, "item_solution_title", "item_solution_content", &MPlayer::solution},
};
// Bombs have no row above: any number can be bought, so there is no held flag and no selected
// look.
constexpr float kBombButtonX = 790, kBombCardX = 830;
constexpr float kCardY = 197;

// Screen layout, design points.
const engine::Vec2 kCentre{640, 384};
// From here on a point's name ends with the edge or corner its node is anchored by; changing an
// anchor means changing the point too.
const engine::Vec2 kPlayerCardBottomLeft{970, 212};
const engine::Vec2 kTitleTop{640, 751};
const engine::Vec2 kGoBottomLeft{979, 33};
const engine::Vec2 kBackTopLeft{25, 751};
const engine::Vec2 kSoundTopLeft{173, 751};
const engine::Vec2 kBombHolderLeft{860, 704};
const engine::Vec2 kCoinHolderLeft{1063, 710};
const engine::Vec2 kItemTableBottomLeft{28, 44};
// On the bomb card, below the bomb button and beside the price tag: higher up, the button (drawn over
// the cards) would hide it.
const engine::Vec2 kBombsBoughtBottomLeft{128, 0};
constexpr float kBombsLabelX = 70;
const engine::Vec2 kCoinsLabelLeft{80, 20};
constexpr float kGoCaptionY = 20;

constexpr float kTitleRibbonTail = 45; // each end of the title banner, where no text belongs
// The gold frame on the title banner (points from the banner's bottom): the title's glyphs stand inside.
constexpr float kTitleFrameBottom = 26, kTitleFrameHeight = 62, kTitleFramePadding = 6;
constexpr float kTitleSize = 70, kGoSize = 68, kHolderSize = 30, kBombsBoughtSize = 40;
constexpr engine::Color3B kTitleColour{255, 189, 36};
constexpr engine::Color3B kGoColour{255, 210, 0};
constexpr engine::Color3B kCoinsColour{254, 189, 35};
constexpr engine::Color4B kBombsBoughtOutline{92, 13, 19, 255};
constexpr int kBombsBoughtOutlineWidth = 2;

// The menu lies above the cards, so the buttons are drawn over them. The table shares the
// background's depth and relies on being added after it.
constexpr int kBackgroundDepth = 0, kBoardDepth = 1, kMenuDepth = 2;

engine::RefPtr<engine::MenuItemImage> button(const char* frame, engine::MenuCallback callback) {
    return createGameButton(std::string(frame) + ".png", std::move(callback));
}

// Anchored at the bottom centre, so a caller gives the middle of the text and its lower edge; the
// banner title replaces this anchor with its own.
engine::RefPtr<engine::Label> caption(const std::string& key, float size, engine::Color3B colour) {
    auto label = engine::Label::createWithTTF(LanguageManager::getString(key), ResourceManager::kFont, size,
                                              {}, engine::TextHAlignment::Center);
    label->setColor(colour);
    label->setAnchorPoint({0.5f, 0.0f});
    return label;
}

// Scales `label` down so that its glyphs fit `width` by `height` points (scale 1 when they do).
void fitGlyphsInside(engine::Label& label, float width, float height) {
    // Measures the drawn glyphs, not the label's content size, so blank space around them does not
    // shrink the text.
    const engine::Size ink = label.getInkBox().size;
    float scale = 1;
    if (ink.width > width) scale = width / ink.width;
    // Checks the height after the width's scale. For 240 by 120 glyphs in 200 by 50, the width
    // gives 0.83, which still leaves 100 points of height, so 50 / 120 = 0.42 replaces it. That is
    // always the smaller scale, so the width still fits.
    if (ink.height * scale > height) scale = height / ink.height;
    label.setScale(scale);
}

} // namespace

// Returns which flag to use, not its value: ShopLayer reads it from a copy of the player in
// refresh and writes it inside a guarded update in onItem.
bool MPlayer::*ShopScreen::heldFlag(ShopItem item) {
    return kItemLooks[index(item)].held;
}

void ShopScreen::initialize(const MPlayer& record) {
    createBG(record);
    addHolders();
    // Has to come before addButtons, which puts the item and bomb buttons made here into the menu.
    addItems();
    addButtons();
    // Nothing can be pressed until ShopLayer::show enables the menu and makes the screen visible.
    disable();
    setVisible(false);
}

void ShopScreen::createBG(const MPlayer& record) {
    auto background = engine::Sprite::createWithTexture(
        ResourceManager::getInstance().getTexture("drawable/textures/bg-room.jpg"));
    background->setPosition(kCentre);
    addChild(background, kBackgroundDepth);

    auto table = frameSprite("item-table");
    table->setAnchorPoint({0, 0});
    table->setPosition(kItemTableBottomLeft);
    addChild(table, kBackgroundDepth);

    auto title = frameSprite("txt-shop");
    title->setAnchorPoint({0.5f, 1.0f});
    title->setPosition(kTitleTop);
    auto titleText = caption("txt_shop", kTitleSize, kTitleColour);
    titleText->setAnchorOnInk({0.5f, 0.5f});
    // The middle of the gold frame, 26 + 62 / 2 = 57 points above the banner's bottom, not the
    // middle of the banner.
    titleText->setPosition(title->getContentSize().width / 2, kTitleFrameBottom + kTitleFrameHeight / 2);
    // Leaves the banner's width less 90 points for the two tails, and 62 - 2 * 6 = 50 points of
    // height.
    fitGlyphsInside(*titleText, title->getContentSize().width - 2 * kTitleRibbonTail,
                    kTitleFrameHeight - 2 * kTitleFramePadding);
    title->addChild(titleText);
    addChild(title, kBoardDepth);

    playerCard = PlayerInfo::create(record);
    playerCard->setAnchorPoint({0, 0});
    playerCard->setPosition(kPlayerCardBottomLeft);
    addChild(playerCard, kBoardDepth);
}

void ShopScreen::addHolders() {
    auto bombHolder = frameSprite("bomb-holder");
    bombHolder->setAnchorPoint({0, 0.5f});
    bombHolder->setPosition(kBombHolderLeft);
    bombsLabel = engine::Label::createWithTTF("0", ResourceManager::kFont, kHolderSize);
    bombsLabel->setColor(engine::Color3B::white());
    // Anchored by the left edge, so a number with more digits grows to the right, away from the
    // holder's left end.
    bombsLabel->setAnchorPoint({0, 0.5f});
    bombsLabel->setPosition(kBombsLabelX, bombHolder->getContentSize().height / 2);
    bombHolder->addChild(bombsLabel);
    addChild(bombHolder, kBoardDepth);

    auto coinHolder = frameSprite("coin-holder");
    coinHolder->setAnchorPoint({0, 0.5f});
    coinHolder->setPosition(kCoinHolderLeft);
    coinsLabel = engine::Label::createWithTTF("0", ResourceManager::kFont, kHolderSize);
    coinsLabel->setColor(kCoinsColour);
    coinsLabel->setAnchorPoint({0, 0.5f});
    coinsLabel->setPosition(kCoinsLabelLeft);
    coinHolder->addChild(coinsLabel);
    addChild(coinHolder, kBoardDepth);
}

void ShopScreen::addItems() {
    for (ShopItem item : kShopItems) {
        const ItemLook& look = kItemLooks[index(item)];
        auto& itemButton = itemButtons[index(item)];
        // The button is only created and placed here; it joins the scene with the menu. `item` is
        // captured by value, since the loop variable is gone by the time of a press.
        itemButton = button(look.buttonFrame, [this, item](engine::Ref*) { onItem(item); });
        itemButton->setAnchorPoint({0, 0});
        itemButton->setPosition(look.buttonX, kUnselectedY);

        auto& card = itemCards[index(item)];
        card = ItemInfo::create(LanguageManager::getString(look.titleKey),
                                LanguageManager::getString(look.contentKey));
        card->setPosition(look.cardX, kCardY);
        addChild(card, kBoardDepth);
    }

    bombButton = button("ic-bomb", [this](engine::Ref*) { onBomb(); });
    bombButton->setAnchorPoint({0, 0});
    bombButton->setPosition(kBombButtonX, kUnselectedY);
    bombCard = ItemInfo::create(LanguageManager::getString("item_bomb_title"),
                                LanguageManager::getString("item_bomb_content"));
    bombCard->setPosition(kBombCardX, kCardY);
    addChild(bombCard, kBoardDepth);

    // Blank until the first bomb of a visit. As a child of the bomb card it is placed in the
    // card's own points.
    bombsBoughtLabel = engine::Label::createWithTTF("", ResourceManager::kFont, kBombsBoughtSize);
    bombsBoughtLabel->setColor(engine::Color3B::white());
    bombsBoughtLabel->enableOutline(kBombsBoughtOutline, kBombsBoughtOutlineWidth);
    bombsBoughtLabel->setAnchorPoint({0, 0});
    bombsBoughtLabel->setPosition(kBombsBoughtBottomLeft);
    bombCard->addChild(bombsBoughtLabel);
}

void ShopScreen::addButtons() {
    goButton = button("bt-blue", [this](engine::Ref*) { onGo(); });
    goButton->setAnchorPoint({0, 0});
    goButton->setPosition(kGoBottomLeft);
    auto goText = caption("bt_go", kGoSize, kGoColour);
    goText->setPosition(goButton->getContentSize().width / 2, kGoCaptionY);
    goButton->addChild(goText);

    backButton = button("bt-back", [this](engine::Ref*) { onBack(); });
    backButton->setAnchorPoint({0, 1});
    backButton->setPosition(kBackTopLeft);

    // The two faces carry no callbacks of their own; the toggle's callback handles the press.
    // Their order sets the indices used by showSoundState: 0 for sound on, 1 for off.
    soundToggle = engine::MenuItemToggle::create([this](engine::Ref*) { onSound(); },
                                                 {button("bt-sound-o", {}), button("bt-sound-f", {})});
    soundToggle->setAnchorPoint({0, 1});
    soundToggle->setPosition(kSoundTopLeft);

    // The item buttons are listed one by one, so a fourth ShopItem would need its button added
    // here as well.
    menu = engine::Menu::createWithItems(
        {goButton, backButton, soundToggle, itemButtons[0], itemButtons[1], itemButtons[2], bombButton});
    // With the menu at the origin, the buttons' positions are plain design points.
    menu->setPosition(0, 0);
    addChild(menu, kMenuDepth);
}

// Switches the menu as a whole. Whether a single held item can be pressed is set on its button by
// ShopLayer::refresh.
void ShopScreen::enable() {
    menu->setEnabled(true);
}

void ShopScreen::disable() {
    menu->setEnabled(false);
}

// --- looks ---

void ShopScreen::showItemSelected(ShopItem item) {
    itemCards[index(item)]->setStatus(true);
    auto& itemButton = *itemButtons[index(item)];
    // refresh may select an item that is already bobbing; without this stop a second endless bob
    // would be added to the first.
    itemButton.stopAllActions();
    // The moves below are relative, so the height is set outright first; a bob stopped halfway
    // would otherwise leave its offset behind.
    itemButton.setPositionY(kSelectedY);
    // The up and down moves cancel out, so the button returns to kSelectedY after each round and
    // does not drift.
    itemButton.runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::MoveBy::create(kBobSeconds, {0, kBobHeight}),
                                  engine::MoveBy::create(kBobSeconds, {0, -kBobHeight})})));
}

void ShopScreen::showItemUnselected(ShopItem item) {
    itemCards[index(item)]->setStatus(false);
    auto& itemButton = *itemButtons[index(item)];
    // The bob never ends by itself, and left running it would go on moving the button away from
    // the height set next.
    itemButton.stopAllActions();
    itemButton.setPositionY(kUnselectedY);
}

void ShopScreen::showSoundState() {
    soundToggle->setSelectedIndex(AudioManager::SOUND_ENABLE ? 0 : 1);
}

// Shows the record as given and changes no player data. The bombs label is the total owned, while
// the label on the bomb card counts this visit's purchases.
void ShopScreen::showRecord(const MPlayer& record) {
    bombsLabel->setString(std::to_string(record.bomb));
    coinsLabel->setString(std::to_string(record.coin));
    playerCard->pushData(record);
}

// Called once for each paid bomb, so after two purchases the card reads "x2" and go reports 2 to
// the server.
void ShopScreen::countBombBought() {
    ++bombsBought;
    bombsBoughtLabel->setString("x" + std::to_string(bombsBought));
}

void ShopScreen::clearBombsBought() {
    bombsBought = 0;
    // A visit without purchases shows no text instead of "x0".
    bombsBoughtLabel->setString("");
}

// The click comes first, so switching sound off still clicks and switching it on does not.
void ShopScreen::onSound() {
    AudioManager::playSound(kButtonSound, 1.0f, false);
    AudioManager::toggleSound();
    // Sets the face from AudioManager's state, so the button shows what the sound setting really
    // is, not just how often it was pressed.
    showSoundState();
}
