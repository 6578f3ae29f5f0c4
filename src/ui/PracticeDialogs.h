#pragma once
// The two dialogs of the practice match. The pause dialog offers replay, resume and leave. The result
// dialog judges the match's score against the level's target: win above it, draw on it, loss below;
// it counts that on the practice record and pays its coins the moment it is made, and offers next
// (after a win or a draw) or replay (after a loss), and leave.
//
// Not here: what the buttons do, pausing the match, the sounds of the opening and the level advance
// (the dialog manager's builders, PracticeDialogBuilders.h). Nor storing what the result counted: the
// practice record is stored when the match screen is left.
// Main thread only; the actions run in the input step of the frame the button is released in.

#include "ui/MessageDialogs.h"

#include <cstdint>
#include <string>

// How a practice match ended against its target.
enum class PracticeOutcome { Win, Draw, Loss };

// Win when `score` passes `target`, draw when it equals it, loss below it.
PracticeOutcome judgePractice(std::int32_t score, std::int32_t target);

// The practice pause question, type 12: replay (the match is abandoned), resume or leave.
class DialogPracticePause : public MessageDialog {
public:
    static engine::RefPtr<DialogPracticePause> create();

    void replay(const DialogAction& action) { replayAction = action; }
    void resume(const DialogAction& action) { resumeAction = action; }
    void exit(const DialogAction& action) { exitAction = action; }
    void settings(const DialogAction& action) { settingsAction = action; }

protected:
    ~DialogPracticePause() override = default;

private:
    DialogAction replayAction;
    DialogAction resumeAction;
    DialogAction exitAction;
    DialogAction settingsAction;
};

// The practice result, type 13: the outcome title, the miner's score beside the target (the higher
// first), and the coins paid.
class DialogPracticeResult : public Dialog {
public:
    static constexpr float kResultFontSize = 45; // points
    static constexpr float kLineSpacing = 20;    // points between the two lines
    static constexpr engine::Color3B kNumbersColor{253, 189, 55};
    static constexpr engine::Color4B kNumbersOutline{167, 29, 0, 255};
    static constexpr engine::Color3B kRewardColor{139, 223, 40};
    static constexpr engine::Color4B kRewardOutline{79, 163, 0, 255};
    static constexpr int kOutlineWidth = 2; // points
    // Coins the match pays, by outcome.
    static constexpr std::int32_t kWinCoins = 150, kDrawCoins = 100, kLossCoins = 50;

    // Judges `score` against `target`, adds one to the practice record's wins, draws or losses and pays
    // it the outcome's coins (in memory only).
    static engine::RefPtr<DialogPracticeResult> create(std::int32_t score, std::int32_t target);

    void replay(const DialogAction& action) { replayAction = action; }
    void next(const DialogAction& action) { nextAction = action; }
    void exit(const DialogAction& action) { exitAction = action; }
    void setTitle(const std::string& text) { titleLabel->setString(text); }

    engine::Label* namesLabel = nullptr;           // child: "Miner" and "Target", the higher score's first
    engine::Label* numbersLabel = nullptr;         // child: the two scores, level with their names
    engine::Label* rewardLabel = nullptr;          // child: "+" and the coins paid
    engine::Sprite* holder = nullptr;              // child, only after a win or a loss
    engine::MenuItemImage* replayButton = nullptr; // in the menu, visible only after a loss
    engine::MenuItemImage* nextButton = nullptr;   // in the menu, visible only after a win or a draw

protected:
    ~DialogPracticeResult() override = default;

private:
    void addPictures();
    void addLines(std::int32_t score, std::int32_t target);
    void addReward(std::int32_t coins);
    void addButtons();

    PracticeOutcome outcome = PracticeOutcome::Loss;
    DialogAction replayAction;
    DialogAction nextAction;
    DialogAction exitAction;
};
