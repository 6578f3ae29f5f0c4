#include "ui/DialogPurchase.h"

#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/MenuItemImage.h"

#include <algorithm>

namespace {

constexpr const char* kTableFrame = "item-table";
// The stretchable middle of the table's picture (pixels): whole pixels, so no seam shows, clear of the
// corner studs.
constexpr engine::Rect kTableCaps{60, 60, 800, 440};
constexpr float kPackOffsets[kCoinPackCount] = {-350, -118, 118, 350}; // from the middle
constexpr float kPackY = 30;       // points from the table's bottom to the cards' bottoms
constexpr float kTitleBand = 106;  // points of table above the cards, where the title stands
constexpr float kCloseScale = 0.75f;
constexpr float kCloseMargin = 14; // points between the close button and the table's top and right edges

constexpr float kPackFontSize = 28;
constexpr float kCardTitleInset = 10; // points inside the card's top and sides
constexpr float kCardTitleHeight = 66; // points: the card's red band, two lines of the title
constexpr engine::Color3B kTitleColour{255, 202, 160};
const engine::Vec2 kAmountPosition{84, 37};
constexpr engine::Color3B kAmountColour{139, 223, 40};
constexpr engine::Color4B kAmountOutline{29, 73, 13, 255};
constexpr int kAmountOutlineWidth = 2;
constexpr float kAmountRightInset = 12; // points kept clear of the card's right edge

// The scale at which `size` fits within `room` (1 when it does already).
float fitting(float size, float room) {
    return size > room ? room / size : 1.0f;
}

} // namespace

engine::RefPtr<PurchasePack> PurchasePack::create(const std::string& title, const std::string& amount) {
    auto pack = engine::make<PurchasePack>();
    pack->initialize(title, amount);
    return pack;
}

void PurchasePack::initialize(const std::string& title, const std::string& amount) {
    setSpriteFrame(ResourceManager::getInstance().getFrame(kFrame));
    setAnchorPoint({0.5f, 0});
    const engine::Size size = getContentSize();

    auto top =
        engine::Label::createWithTTF(title, ResourceManager::kFont, kPackFontSize,
                                     {size.width - kCardTitleInset, 0}, engine::TextHAlignment::Center);
    top->setTextColor({kTitleColour, 255});
    top->setAnchorPoint({0.5f, 1});
    top->setPosition(size.width / 2, size.height - kCardTitleInset);
    addChild(top);
    titleLabel = top.get();

    auto coins = engine::Label::createWithTTF(amount, ResourceManager::kFont, kPackFontSize);
    coins->setTextColor({kAmountColour, 255});
    coins->enableOutline(kAmountOutline, kAmountOutlineWidth);
    coins->setAnchorPoint({0, 0});
    coins->setPosition(kAmountPosition);
    addChild(coins);
    amountLabel = coins.get();
}

float PurchasePack::titleFit() const {
    return fitting(titleLabel->getContentSize().height, kCardTitleHeight);
}

float PurchasePack::amountFit() const {
    return fitting(amountLabel->getContentSize().width,
                   getContentSize().width - kAmountPosition.x - kAmountRightInset);
}

void PurchasePack::scaleTexts(float titleScale, float amountScale) {
    titleLabel->setScale(titleScale);
    amountLabel->setScale(amountScale);
}

engine::RefPtr<DialogPurchase> DialogPurchase::create(const std::vector<MPurchase>& packs) {
    auto dialog = engine::make<DialogPurchase>();
    dialog->initialize(packs);
    return dialog;
}

// The table is the shops' "item-table" picture, stretched to hold the title over the cards and the
// cards with a margin below; the invisible buttons' row runs through the cards' middles. It rests in
// the screen's middle.
void DialogPurchase::initialize(const std::vector<MPurchase>& offer) {
    Dialog::initialize(LanguageManager::getString("dg_purchase_title"), DialogType::Purchase);
    hideOnTouchOutside = true;
    auto& resources = ResourceManager::getInstance();
    const float cardHeight = resources.getFrame(PurchasePack::kFrame)->getOriginalSize().height;
    auto* tableFrame = resources.getFrame(kTableFrame);
    const engine::Size size{tableFrame->getOriginalSize().width, kPackY + cardHeight + kTitleBand};
    setSpriteFrame(nullptr);
    setContentSize(size);
    setAnchorPoint({0.5f, 0.5f});
    auto table = engine::Scale9Sprite::createWithSpriteFrame(tableFrame, kTableCaps);
    table->setContentSize(size);
    table->setAnchorPoint({0, 0});
    addChild(table, -1);
    const float buttonRowY = kPackY + cardHeight / 2;
    menu->setPosition(size.width / 2, buttonRowY);
    centreTitleOn({size.width / 2, size.height - kTitleBand / 2});
    closeButton = addButton("bt-x", {}, closeAction);
    closeButton->setScale(kCloseScale);
    const engine::Size closeSize = closeButton->getContentSize();
    closeButton->setPosition(size.width / 2 - closeSize.width * kCloseScale / 2 - kCloseMargin,
                             size.height - buttonRowY - closeSize.height * kCloseScale / 2 - kCloseMargin);

    const bool known = offer.size() >= kCoinPackCount;
    for (int k = 0; k < kCoinPackCount; ++k)
        addPack(k, known ? offer[static_cast<std::size_t>(k)] : MPurchase{kUnknown, kUnknown});
    fitTexts();
}

void DialogPurchase::addPack(int index, const MPurchase& pack) {
    const float dx = kPackOffsets[index];
    auto card = PurchasePack::create(pack.title, pack.amount);
    card->setPosition(getContentSize().width / 2 + dx, kPackY);
    addChild(card);
    packs.push_back(card.get());

    choose[index] = [this, index] {
        if (purchaseAction) purchaseAction(index + 1);
    };
    // Invisible: the card below shows through. Opacity is a node's own, so each picture is cleared.
    auto* button = addButton(PurchasePack::kFrame, {dx, 0}, choose[index]);
    for (engine::Node* picture : {button->getNormalImage(), button->getSelectedImage()})
        if (picture) picture->setOpacity(0);
}

// Every card's title in one size and every amount in one size: the largest at which the longest fits
// its card ("X 15000" shrinks the others with it, rather than standing smaller beside them).
void DialogPurchase::fitTexts() {
    float titleScale = 1, amountScale = 1;
    for (const PurchasePack* pack : packs) {
        titleScale = std::min(titleScale, pack->titleFit());
        amountScale = std::min(amountScale, pack->amountFit());
    }
    for (PurchasePack* pack : packs) pack->scaleTexts(titleScale, amountScale);
}
