#include "ui/PracticeDialogs.h"

#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "engine/ui/MenuItemImage.h"

#include <iterator>

namespace {

// Button places in the menu, whose origin is the panel's bottom centre (points).
const engine::Vec2 kLeftButton{-220, 110}, kRightButton{220, 110};
const engine::Vec2 kPauseButtons[] = {{-255, 110}, {-85, 110}, {85, 110}, {255, 110}};
constexpr float kPauseContentRise = 10; // points above the panel's centre

// Places on the result panel (points from its bottom left). The ribbons go behind the panel. From the
// top down: the title's banner (to y 409), the coins paid, the two result lines, the buttons (from y 166
// down). The plate lies behind the first line, the higher score's.
const engine::Vec2 kLeftRibbon{60, 90};
constexpr float kRightRibbonInset = 60, kRibbonY = 90;
constexpr float kRewardY = 368;
constexpr float kCoinGap = 10; // points between the coin's right edge and the panel's middle
constexpr engine::Vec2 kNamesTopLeft{220, 325}, kNumbersTopLeft{480, 325};
constexpr float kHolderY = 302; // the middle of the first line
constexpr int kBehindPanel = -1, kOnPanel = 0;

// What each outcome shows, counts and pays, in the order of PracticeOutcome. The names are the same in
// every language.
struct OutcomeRow {
    const char* titleKey;
    bool minerFirst; // the miner's line above the target's
    std::int32_t MPlayer::*counter;
    std::int32_t coins;
};

constexpr OutcomeRow kOutcomes[] = {
    {"dg_win_title", true, &MPlayer::win, DialogPracticeResult::kWinCoins},
    {"dg_draw_title", true, &MPlayer::draw, DialogPracticeResult::kDrawCoins},
    {"dg_lose_title", false, &MPlayer::lose, DialogPracticeResult::kLossCoins},
};
static_assert(std::size(kOutcomes) == static_cast<std::size_t>(PracticeOutcome::Loss) + 1);

const OutcomeRow& rowOf(PracticeOutcome outcome) {
    return kOutcomes[static_cast<std::size_t>(outcome)];
}

std::string text(const char* key) {
    return LanguageManager::getString(key);
}

engine::RefPtr<engine::Sprite> picture(const char* frame, engine::Vec2 anchor, engine::Vec2 position) {
    auto sprite = engine::Sprite::createWithSpriteFrame(ResourceManager::getInstance().getFrame(frame));
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    return sprite;
}

engine::RefPtr<engine::Label> resultLines(const std::string& lines, engine::Vec2 topLeft) {
    auto label = engine::Label::createWithTTF(lines, Dialog::kFont, DialogPracticeResult::kResultFontSize);
    label->setLineSpacing(DialogPracticeResult::kLineSpacing);
    label->setAnchorPoint({0, 1});
    label->setPosition(topLeft);
    return label;
}

} // namespace

PracticeOutcome judgePractice(std::int32_t score, std::int32_t target) {
    if (score > target) return PracticeOutcome::Win;
    return score == target ? PracticeOutcome::Draw : PracticeOutcome::Loss;
}

engine::RefPtr<DialogPracticePause> DialogPracticePause::create() {
    auto dialog = engine::make<DialogPracticePause>();
    dialog->initializeMessage(text("dg_pause_title"), DialogType::PracticePause, text("dg_pause_content"), kPauseContentRise);
    // Four across: leave, resume, replay as in the other dialogs, and the settings at the right end.
    dialog->addButton("bt-replay", kPauseButtons[2], dialog->replayAction);
    dialog->addButton("bt-resume", kPauseButtons[1], dialog->resumeAction);
    dialog->addButton("bt-leave", kPauseButtons[0], dialog->exitAction);
    dialog->addButton("bt-settings", kPauseButtons[3], dialog->settingsAction);
    return dialog;
}

engine::RefPtr<DialogPracticeResult> DialogPracticeResult::create(std::int32_t score, std::int32_t target) {
    auto dialog = engine::make<DialogPracticeResult>();
    dialog->initialize(text("dg_result_title"), DialogType::PracticeResult);
    dialog->outcome = judgePractice(score, target);
    const OutcomeRow& row = rowOf(dialog->outcome);
    dialog->setTitle(text(row.titleKey));
    MPlayer& practice = DataHolder::_practice;
    ++(practice.*row.counter);
    practice.coin += row.coins;

    dialog->addPictures();
    dialog->addLines(score, target);
    dialog->addReward(row.coins);
    dialog->addButtons();
    return dialog;
}

void DialogPracticeResult::addPictures() {
    const engine::Size size = getContentSize();
    addChild(picture("finish-left", {1, 0}, kLeftRibbon), kBehindPanel);
    addChild(picture("finish-right", {0, 0}, {size.width - kRightRibbonInset, kRibbonY}), kBehindPanel);
    if (outcome == PracticeOutcome::Draw) return;
    auto plate = picture("finish-holder", {0.5f, 0.5f}, {size.width / 2, kHolderY});
    addChild(plate, kOnPanel);
    holder = plate.get();
}

void DialogPracticeResult::addLines(std::int32_t score, std::int32_t target) {
    const bool minerFirst = rowOf(outcome).minerFirst;
    const std::int32_t first = minerFirst ? score : target, second = minerFirst ? target : score;
    auto names = resultLines(minerFirst ? "Miner\nTarget" : "Target\nMiner", kNamesTopLeft);
    names->setColor(kContentColor);
    addChild(names, kOnPanel);
    namesLabel = names.get();
    auto numbers = resultLines(std::to_string(first) + "\n" + std::to_string(second), kNumbersTopLeft);
    numbers->setColor(kNumbersColor);
    numbers->enableOutline(kNumbersOutline, kOutlineWidth);
    addChild(numbers, kOnPanel);
    numbersLabel = numbers.get();
}

void DialogPracticeResult::addReward(std::int32_t coins) {
    const float middle = getContentSize().width / 2;
    addChild(picture("b-coin", {1, 0.5f}, {middle - kCoinGap, kRewardY}), kOnPanel);
    auto reward = engine::Label::createWithTTF("+" + std::to_string(coins), kFont, kResultFontSize);
    reward->setColor(kRewardColor);
    reward->enableOutline(kRewardOutline, kOutlineWidth);
    reward->setAnchorPoint({0, 0.5f});
    reward->setPosition(middle, kRewardY);
    addChild(reward, kOnPanel);
    rewardLabel = reward.get();
}

// Replay and next share a place: only one of them shows.
void DialogPracticeResult::addButtons() {
    replayButton = addButton("bt-replay", kRightButton, replayAction);
    replayButton->setVisible(outcome == PracticeOutcome::Loss);
    nextButton = addButton("bt-next", kRightButton, nextAction);
    nextButton->setVisible(outcome != PracticeOutcome::Loss);
    addButton("bt-leave", kLeftButton, exitAction);
}
