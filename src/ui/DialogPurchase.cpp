#include "ui/DialogPurchase.h"

#include "core/ResourceManager.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/MenuItemImage.h"

namespace {

constexpr const char* kTableFrame = "item-table";
// The stretchable middle of the table's picture (pixels): whole pixels, so no seam shows, clear of the
// corner studs.
constexpr engine::Rect kTableCaps{60, 60, 800, 440};
constexpr float kPackOffsets[DialogPurchase::kPackCount] = {-350, -118, 118, 350}; // from the middle
constexpr float kPackY = 135;         // points from the table's bottom to the cards' bottoms
constexpr float kButtonRowRise = 110; // the buttons' row lies this far above the table's middle

constexpr float kPackFontSize = 28;
constexpr float kCardTitleInset = 10; // points inside the card's top and sides
constexpr engine::Color3B kTitleColour{255, 202, 160};
const engine::Vec2 kAmountPosition{84, 37};
constexpr engine::Color3B kAmountColour{139, 223, 40};
constexpr engine::Color4B kAmountOutline{29, 73, 13, 255};
constexpr int kAmountOutlineWidth = 2;
constexpr float kAmountRightInset = 12; // points kept clear of the card's right edge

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
    // Large packs ("X 15000") are shrunk to end inside the card instead of running over its edge.
    const float room = size.width - kAmountPosition.x - kAmountRightInset, wide = coins->getContentSize().width;
    if (wide > room) coins->setScale(room / wide);
    addChild(coins);
    amountLabel = coins.get();
}

engine::RefPtr<DialogPurchase> DialogPurchase::create(const std::vector<MPurchase>& packs) {
    auto dialog = engine::make<DialogPurchase>();
    dialog->initialize(packs);
    return dialog;
}

// The table is the shops' "item-table" picture, stretched to the height that puts each invisible
// button exactly over its card (the cards stand kPackY above the bottom, the buttons' row
// kButtonRowRise above the middle). It hangs from its top edge.
void DialogPurchase::initialize(const std::vector<MPurchase>& offer) {
    Dialog::initialize("", DialogType::Purchase);
    hideOnTouchOutside = true;
    auto& resources = ResourceManager::getInstance();
    const float cardHeight = resources.getFrame(PurchasePack::kFrame)->getOriginalSize().height;
    auto* tableFrame = resources.getFrame(kTableFrame);
    const engine::Size size{tableFrame->getOriginalSize().width, 2 * (kPackY - kButtonRowRise) + cardHeight};
    setSpriteFrame(nullptr);
    setContentSize(size);
    setAnchorPoint({0.5f, 1});
    auto table = engine::Scale9Sprite::createWithSpriteFrame(tableFrame, kTableCaps);
    table->setContentSize(size);
    table->setAnchorPoint({0, 0});
    addChild(table, -1);
    menu->setPosition(size.width / 2, kButtonRowRise + size.height / 2);
    titleLabel->setPosition(size.width / 2, size.height - kTitleInset);

    const bool known = offer.size() >= kPackCount;
    for (int k = 0; k < kPackCount; ++k)
        addPack(k, known ? offer[static_cast<std::size_t>(k)] : MPurchase{kUnknown, kUnknown});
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
