#pragma once
// The dialogs by the number they are opened with. The numbers are the game's own: traces and the
// dialog table carry them, and every caller names a dialog through this enum.

// Every numbered dialog of the game.
enum class DialogType : int {
    Exit = 0,
    Login = 1,
    Register = 2,
    Alert = 3,
    FinishGame = 4,
    LeaveGame = 5,
    Reconnect = 6,
    Purchase = 7,
    Maintain = 8,
    Update = 9,
    WaitingUpdate = 10,
    Rank = 11,
    PracticePause = 12,
    PracticeResult = 13,
    Rate = 14,
    Settings = 15,
    Help = 16,
};

constexpr int dialogNumber(DialogType type) {
    return static_cast<int>(type);
}
