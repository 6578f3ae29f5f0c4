/*
 * Lays out a round's result on the common panel and fills it in from the names, scores and notes
 * it is given. create() makes every label empty and then writes the two result columns;
 * createFromLastRound() goes through create() and afterwards fills in the outcome, coins and
 * ending lines. The labels must therefore exist before a show method runs, and the show methods
 * can be called again because they replace the text. The two buttons are wired to action members
 * that are still empty at that point and are set later through ready() and findNewMatch().
 */
#include "ui/DialogFinishGame.h"

#include "core/LanguageManager.h"
#include "core/ResourceManager.h"

namespace {

// Places on the panel (points from its bottom left), and the depths: the ribbons go behind the panel.
constexpr float kCrownLeftShift = 10;
const engine::Vec2 kLeftRibbon{60, 90};
constexpr float kRightRibbonInset = 60, kRibbonY = 90;
constexpr float kPlateY = 283;
// Both columns start at the same height, which with their shared font size and line spacing keeps
// each name level with its score.
constexpr engine::Vec2 kNamesTopLeft{220, 350}, kScoresTopLeft{480, 350};
// Names wider than this are narrowed to it (not made shorter: each name stays level with its score),
// so that a long account name never runs into the scores.
constexpr float kNamesMaxWidth = kScoresTopLeft.x - kNamesTopLeft.x - 20;
// The title sits in the banner's lower half, under the crown, which hides the rest of it. Why the round
// ended takes the room between the scores' last line and the buttons' tops (y 164); the coins stand
// between the two buttons, level with them.
constexpr float kOutcomeY = 428, kOutcomeFontSize = 40;
constexpr float kEndingY = 196, kEndingFontSize = 28, kEndingMaxWidth = 560;
// The width limit keeps the coins within 145 points either side of the middle, while the buttons'
// centres are 220 points away.
constexpr float kCoinsY = 110, kCoinsFontSize = 32, kCoinsMaxWidth = 290;
const engine::Color4B kOutcomeOutline{98, 17, 0, 255};
constexpr int kOutcomeOutlineWidth = 2;
constexpr int kBehindPanel = -1, kOnPanel = 0, kOverCrown = 1;
// These count from the menu's origin at the panel's bottom centre, so find is on the left and
// replay on the right.
const engine::Vec2 kReplayButton{220, 110}, kFindButton{-220, 110}; // in the menu

engine::RefPtr<engine::Sprite> picture(const char* frame, engine::Vec2 anchor, engine::Vec2 position) {
    auto sprite = engine::Sprite::createWithSpriteFrame(ResourceManager::getInstance().getFrame(frame));
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    return sprite;
}

// Anchored at the top left, so the text grows right and down from the given point and its first
// line stays put whatever is written later.
engine::RefPtr<engine::Label> resultLines(engine::Vec2 topLeft) {
    auto label = engine::Label::createWithTTF("", Dialog::kFont, DialogFinishGame::kResultFontSize);
    label->setLineSpacing(DialogFinishGame::kLineSpacing);
    label->setAnchorPoint({0, 1});
    label->setPosition(topLeft);
    return label;
}

std::string twoLines(const std::string& first, const std::string& second) {
    return first + "\n" + second;
}

std::string twoLines(std::int32_t first, std::int32_t second) {
    return twoLines(std::to_string(first), std::to_string(second));
}

engine::RefPtr<engine::Label> centredLine(float fontSize, engine::Vec2 position) {
    auto label = engine::Label::createWithTTF("", Dialog::kFont, fontSize);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(position);
    return label;
}

// Gives the language key of the banner's title, or nullptr when the outcome is unknown; the caller
// has to test for that before looking the text up.
const char* outcomeKey(RoundNotes::Outcome outcome) {
    switch (outcome) {
    case RoundNotes::Outcome::Won:
        return "dg_win_title";
    case RoundNotes::Outcome::Lost:
        return "dg_lose_title";
    case RoundNotes::Outcome::Draw:
        return "dg_draw_title";
    case RoundNotes::Outcome::Unknown:
        break;
    }
    return nullptr;
}

// A round played to its end needs no explanation, so it gives nullptr and the ending line stays
// blank.
const char* endingKey(RoundNotes::Ending ending) {
    switch (ending) {
    case RoundNotes::Ending::CompetitorLeft:
        return "txt_competitor_left";
    case RoundNotes::Ending::CompetitorSurrendered:
        return "txt_player_surrender";
    case RoundNotes::Ending::Played:
        break;
    }
    return nullptr;
}

} // namespace

engine::RefPtr<DialogFinishGame>
DialogFinishGame::create(const std::string& winnerName, std::int32_t winnerScore,
                         const std::string& loserName, std::int32_t loserScore, const std::string& drawName1,
                         const std::string& drawName2, std::int32_t drawScore) {
    auto dialog = engine::make<DialogFinishGame>();
    // The common title stays empty because outcomeLabel shows the banner's text instead.
    dialog->initialize("", DialogType::FinishGame);
    // Both names are needed: with only one of them given, neither the plate nor the winner's lines
    // appear.
    const bool hasWinner = !winnerName.empty() && !loserName.empty();
    dialog->addPictures(hasWinner);
    dialog->addResultLabels();
    dialog->addNoteLabels();
    if (hasWinner) dialog->showLines(twoLines(winnerName, loserName), twoLines(winnerScore, loserScore));
    // Runs after the winner's lines and overwrites them when both pairs of names are given. A draw
    // has one score, written on both lines: 12 becomes "12" over "12".
    if (!drawName1.empty() && !drawName2.empty())
        dialog->showLines(twoLines(drawName1, drawName2), twoLines(drawScore, drawScore));
    // The button holds a reference to the member, so assigning readyAction later takes effect
    // without touching the button.
    dialog->addButton("bt-replay", kReplayButton, dialog->readyAction);
    dialog->addButton("bt-find", kFindButton, dialog->findNewMatchAction);
    return dialog;
}

engine::RefPtr<DialogFinishGame> DialogFinishGame::createFromLastRound(const RoundResult& round) {
    auto dialog = create(round.winnerName, round.winnerScore, round.loserName, round.loserScore, round.drawName1,
                         round.drawName2, round.drawScore);
    dialog->showOutcome(round.notes.outcome);
    dialog->showNotes(round.notes);
    return dialog;
}

// Added before the labels, so that the plate lies under the winner's line.
void DialogFinishGame::addPictures(bool withWinnerPlate) {
    const engine::Size size = getContentSize();
    // Centred on the panel's top edge, so the upper half of the crown stands out above it.
    addChild(picture("finish-crown", {0.5f, 0.5f}, {size.width / 2 - kCrownLeftShift, size.height}),
             kOnPanel);
    // Anchored at its bottom right corner, so the ribbon reaches left from x 60, with its last 60
    // points covered by the panel. The right ribbon mirrors this.
    addChild(picture("finish-left", {1, 0}, kLeftRibbon), kBehindPanel);
    addChild(picture("finish-right", {0, 0}, {size.width - kRightRibbonInset, kRibbonY}), kBehindPanel);
    // winnerPlate stays null for a round without a winner, so code that uses it has to check.
    if (!withWinnerPlate) return;
    auto plate = picture("finish-holder", {0.5f, 0}, {size.width / 2, kPlateY});
    addChild(plate, kOnPanel);
    winnerPlate = plate.get();
}

void DialogFinishGame::addResultLabels() {
    auto names = resultLines(kNamesTopLeft);
    names->setColor(kContentColor);
    addChild(names, kOnPanel);
    namesLabel = names.get();
    auto scores = resultLines(kScoresTopLeft);
    scores->setColor(kScoreColor);
    scores->enableOutline(kScoreOutline, kScoreOutlineWidth);
    addChild(scores, kOnPanel);
    scoresLabel = scores.get();
}

void DialogFinishGame::showLines(const std::string& names, const std::string& scores) {
    namesLabel->setString(names);
    const float width = namesLabel->getContentSize().width;
    // Names 300 points wide are scaled to 240 / 300 = 0.8. Narrower ones get 1, which also undoes
    // the narrowing left by earlier names, and an empty text never reaches the division.
    namesLabel->setScaleX(width > kNamesMaxWidth ? kNamesMaxWidth / width : 1);
    scoresLabel->setString(scores);
}

void DialogFinishGame::addNoteLabels() {
    const float middle = getContentSize().width / 2;
    auto outcome = centredLine(kOutcomeFontSize, {middle, kOutcomeY});
    outcome->setColor(engine::Color3B::white());
    outcome->enableOutline(kOutcomeOutline, kOutcomeOutlineWidth);
    addChild(outcome, kOverCrown);
    outcomeLabel = outcome.get();
    auto coins = centredLine(kCoinsFontSize, {middle, kCoinsY});
    coins->setColor(kScoreColor);
    coins->enableOutline(kScoreOutline, kScoreOutlineWidth);
    addChild(coins, kOnPanel);
    coinsLabel = coins.get();
    auto ending = centredLine(kEndingFontSize, {middle, kEndingY});
    ending->setColor(kContentColor);
    addChild(ending, kOnPanel);
    endingLabel = ending.get();
}

void DialogFinishGame::showOutcome(RoundNotes::Outcome outcome) {
    const char* key = outcomeKey(outcome);
    // An unknown outcome writes an empty text, which also clears a title shown before.
    outcomeLabel->setString(key ? LanguageManager::getString(key) : "");
}

void DialogFinishGame::showNotes(const RoundNotes& notes) {
    // This tests whether an amount is present, not whether it is above zero: 0 coins still get a
    // line, and a missing amount blanks it.
    coinsLabel->setString(notes.coinsEarned
                              ? LanguageManager::getString("txt_coins_earned", std::to_string(*notes.coinsEarned))
                              : "");
    // Fitted after the text is set, since the scale depends on the new text's width; the ending
    // line below follows the same order.
    coinsLabel->scaleToFitWidth(kCoinsMaxWidth);
    const char* key = endingKey(notes.ending);
    endingLabel->setString(key ? LanguageManager::getString(key) : "");
    endingLabel->scaleToFitWidth(kEndingMaxWidth);
}
