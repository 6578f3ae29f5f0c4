#include "ui/DialogRank.h"

#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "engine/scene/Layer.h"

#include <cstdio>

namespace {

constexpr int kMedalRanks = 3;            // ranks with a medal instead of a number
constexpr float kRankX = 30, kNameX = 90; // points from the row's left edge
constexpr float kIconScale = 0.9f;
constexpr float kIconSpacing = 150;                         // points from one icon to the next
constexpr float kWinGap = 33, kDrawGap = 35, kLoseGap = 32; // points from an icon to its count
constexpr engine::Color3B kTextColour{87, 69, 90};
constexpr engine::Color3B kWinColour{28, 165, 150};
constexpr engine::Color3B kDrawColour{127, 36, 221};
constexpr engine::Color3B kLoseColour{106, 27, 5};

// Inside the dialog (points).
constexpr float kRankBannerMiddle = 60; // from the picture's top to its banner's middle
const engine::Vec2 kOwnRowPosition{49, 500};
const engine::Vec2 kListPosition{49, 66};
const engine::Size kListSize{969, 398};
constexpr float kFirstRowY = 356, kRowStep = 42;
// The column header: a word over each count's icon and number, just above the own row.
constexpr const char* kColumnKeys[] = {"txt_wins", "txt_draws", "txt_losses"};
constexpr float kHeaderFontSize = 24;   // points, the system face
constexpr float kHeaderRise = 4;        // points from the own row's top to the words' bottoms
constexpr float kHeaderCentreShift = 40; // points right of the icon: the middle of icon and number

engine::RefPtr<engine::Label> rowLabel(const std::string& text, engine::Color3B colour) {
    auto label = engine::Label::createWithSystemFont(text, "", TopLine::kFontSize);
    label->setTextColor({colour, 255});
    return label;
}

std::string frameName(const std::string& name) {
    return name + ".png";
}

} // namespace

engine::RefPtr<TopLine> TopLine::create(int rank, const std::string& name, int win, int draw, int lose) {
    auto line = engine::make<TopLine>();
    line->initialize(rank, name, win, draw, lose);
    return line;
}

void TopLine::initialize(int rank, const std::string& name, int win, int draw, int lose) {
    setSpriteFrame(ResourceManager::getInstance().getFrame(rank % 2 != 0 ? "line" : "line-f"));
    const engine::Size size = getContentSize();
    const float middle = size.height / 2;

    if (rank >= 1 && rank <= kMedalRanks) {
        char medal[16];
        std::snprintf(medal, sizeof medal, "ic-rank-%d", rank);
        auto icon = engine::Sprite::createWithSpriteFrameName(frameName(medal));
        icon->setPosition(kRankX, middle);
        addChild(icon);
    } else {
        auto number = rowLabel(std::to_string(rank), kTextColour);
        number->setPosition(kRankX, middle);
        addChild(number);
    }
    auto nameLabel = rowLabel(name, kTextColour);
    nameLabel->setAnchorPoint({0, 0.5f});
    nameLabel->setPosition(kNameX, middle);
    addChild(nameLabel);

    addCount("ic-win", countIconX(0, size.width), kWinGap, win, kWinColour);
    addCount("ic-draw", countIconX(1, size.width), kDrawGap, draw, kDrawColour);
    addCount("ic-lose", countIconX(2, size.width), kLoseGap, lose, kLoseColour);
}

float TopLine::countIconX(int column, float rowWidth) {
    return rowWidth / 2 + kIconSpacing * static_cast<float>(column);
}

void TopLine::addCount(const char* iconFrame, float iconX, float gap, int count, engine::Color3B colour) {
    const float middle = getContentSize().height / 2;
    auto icon = engine::Sprite::createWithSpriteFrameName(frameName(iconFrame));
    icon->setScale(kIconScale);
    icon->setPosition(iconX, middle);
    addChild(icon);
    auto label = rowLabel(std::to_string(count), colour);
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(iconX + gap, middle);
    addChild(label);
}

// Words over the own row's counts, so the three numbers of every row can be read.
void DialogRank::addColumnHeader(const TopLine& row) {
    const engine::Rect box = row.getBoundingBox();
    for (int column = 0; column < TopLine::kCountColumns; ++column) {
        auto word = engine::Label::createWithSystemFont(LanguageManager::getString(kColumnKeys[column]), "",
                                                        kHeaderFontSize);
        word->setTextColor({kTextColour, 255});
        word->setAnchorPoint({0.5f, 0});
        word->setPosition(box.minX() + TopLine::countIconX(column, box.size.width) + kHeaderCentreShift,
                          box.maxY() + kHeaderRise);
        addChild(word);
        columnHeader.push_back(word.get());
    }
}

engine::RefPtr<DialogRank> DialogRank::create(const MTop& me, const std::vector<MTop>& list) {
    auto dialog = engine::make<DialogRank>();
    dialog->initialize(me, list);
    return dialog;
}

void DialogRank::initialize(const MTop& me, const std::vector<MTop>& list) {
    Dialog::initialize(LanguageManager::getString("dg_rank_title"), DialogType::Rank);
    hideOnTouchOutside = true;
    setTexture(kBackground); // instead of the common frame: the panel takes the picture's size
    const engine::Size size = getContentSize();
    menu->setPosition(size.width / 2, 0);
    centreTitleOn({size.width / 2, size.height - kRankBannerMiddle});

    auto own = TopLine::create(me.rank, me.name, me.win, me.draw, me.lose);
    own->setAnchorPoint({0, 0});
    own->setPosition(kOwnRowPosition);
    own->setOpacity(0); // its own picture only: the labels and icons stay
    addChild(own);
    ownRow = own.get();
    addColumnHeader(*own);

    auto table = engine::Layer::create();
    table->setAnchorPoint({0, 0});
    table->setContentSize(kListSize);
    table->setPosition(kListPosition);
    addChild(table);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const MTop& top = list[i];
        auto row = TopLine::create(static_cast<int>(i) + 1, top.name, top.win, top.draw, top.lose);
        row->setAnchorPoint({0, 0});
        row->setPosition(0, kFirstRowY - kRowStep * static_cast<float>(i));
        table->addChild(row);
        rows.push_back(row.get());
    }
}
