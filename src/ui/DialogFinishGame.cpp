/*
 * Builds the round result from plain names and scores, or from those the main scene holds. The
 * panel comes first, since the pictures are placed by its size; then the two empty labels, which
 * showLines fills; then the buttons. Which names are empty decides everything: they select the
 * winner's plate and whether any lines are shown at all.
 */
#include "ui/DialogFinishGame.h"

#include "core/ResourceManager.h"
#include "scene/MainScene.h"

namespace {

// Places on the panel (points from its bottom left), and the depths: the ribbons go behind the panel.
constexpr float kCrownLeftShift = 10;
const engine::Vec2 kLeftRibbon{60, 90};
constexpr float kRightRibbonInset = 60, kRibbonY = 90;
constexpr float kPlateY = 283;
constexpr engine::Vec2 kNamesTopLeft{220, 350}, kScoresTopLeft{480, 350};
// Names wider than this are narrowed to it (not made shorter: each name stays level with its score),
// so that a long account name never runs into the scores.
constexpr float kNamesMaxWidth = kScoresTopLeft.x - kNamesTopLeft.x - 20;
constexpr int kBehindPanel = -1, kOnPanel = 0;
// Here x counts from the panel's middle, as the menu's origin is its bottom centre; the places
// above count from the panel's left edge.
const engine::Vec2 kReplayButton{220, 110}, kFindButton{-220, 110}; // in the menu

engine::RefPtr<engine::Sprite> picture(const char* frame, engine::Vec2 anchor, engine::Vec2 position) {
    auto sprite = engine::Sprite::createWithSpriteFrame(ResourceManager::getInstance().getFrame(frame));
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    return sprite;
}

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

} // namespace

engine::RefPtr<DialogFinishGame>
DialogFinishGame::create(const std::string& winnerName, std::int32_t winnerScore,
                         const std::string& loserName, std::int32_t loserScore, const std::string& drawName1,
                         const std::string& drawName2, std::int32_t drawScore) {
    auto dialog = engine::make<DialogFinishGame>();
    dialog->initialize("", DialogType::FinishGame);
    // One name of the pair is not enough: with the loser's name empty, neither the plate nor the
    // winner's lines appear.
    const bool hasWinner = !winnerName.empty() && !loserName.empty();
    dialog->addPictures(hasWinner);
    dialog->addResultLabels();
    if (hasWinner) dialog->showLines(twoLines(winnerName, loserName), twoLines(winnerScore, loserScore));
    // Stands after the winner's lines because showLines replaces the text of both labels. Drawn
    // players share one score, so it is written on both lines.
    if (!drawName1.empty() && !drawName2.empty())
        dialog->showLines(twoLines(drawName1, drawName2), twoLines(drawScore, drawScore));
    dialog->addButton("bt-replay", kReplayButton, dialog->readyAction);
    dialog->addButton("bt-find", kFindButton, dialog->findNewMatchAction);
    return dialog;
}

engine::RefPtr<DialogFinishGame> DialogFinishGame::createFromLastRound(MainScene& scene) {
    auto dialog = create(scene._winnerName, scene._winnerScore, scene._loserName, scene._loserScore,
                         scene._drawName1, scene._drawName2, scene._drawScore);
    // Emptied only after create has copied the names into the labels, since it receives references
    // to these very strings. The scores can stay: without names showLines is not called, so no old
    // score appears.
    scene._winnerName.clear();
    scene._loserName.clear();
    scene._drawName1.clear();
    scene._drawName2.clear();
    return dialog;
}

// Added before the labels, so that the plate lies under the winner's line.
void DialogFinishGame::addPictures(bool withWinnerPlate) {
    const engine::Size size = getContentSize();
    // Centred on the top edge, so half of the crown stands above the panel.
    addChild(picture("finish-crown", {0.5f, 0.5f}, {size.width / 2 - kCrownLeftShift, size.height}),
             kOnPanel);
    // Each ribbon is anchored by its inner lower corner, 60 points inside the panel's side, and
    // reaches outwards from there; the panel covers the overlap.
    addChild(picture("finish-left", {1, 0}, kLeftRibbon), kBehindPanel);
    addChild(picture("finish-right", {0, 0}, {size.width - kRightRibbonInset, kRibbonY}), kBehindPanel);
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
    // One label holds both names, so the wider one sets the scale for both. The limit is 480 - 220
    // - 20 = 240 points: a width of 300 gives a scale of 0.8. The 1 undoes a narrowing left by an
    // earlier call.
    namesLabel->setScaleX(width > kNamesMaxWidth ? kNamesMaxWidth / width : 1);
    scoresLabel->setString(scores);
}
