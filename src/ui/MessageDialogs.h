#pragma once
// The match and system dialogs that are a title, a text and up to three buttons: the alert, the exit
// question, the leave-the-match question, the maintenance notice, the reconnect question, the
// forced-update and waiting-for-update notices and the rate question. Titles and fixed texts are
// looked up by key when the dialog is made.
//
// Not here: what the buttons do (DialogWidget sets each action through its setter right after
// creating the dialog) and the match result, which has its own layout (DialogFinishGame).
// Main thread only; the actions run in the input step of the frame the button is released in.

#include "ui/Dialog.h"

#include <string>

// A dialog whose body is one wrapped text; the base of the dialogs below.
class MessageDialog : public Dialog {
public:
    static constexpr float kContentMargin = 20;         // points of panel left beside the text, in all
    static constexpr float kMaintainContentMargin = 80; // the maintenance reason may be long: narrower

    engine::Label* contentLabel = nullptr; // child

protected:
    ~MessageDialog() override = default;
    // Title and text; the text is centred `rise` points above the panel's centre.
    void initializeMessage(const std::string& title, DialogType dialogType, const std::string& content, float rise,
                           float margin = kContentMargin);
};

// A notice with a text given by the game; closes with its ok button only.
class DialogAlert : public MessageDialog {
public:
    static engine::RefPtr<DialogAlert> create(const std::string& text);
    void ok(const DialogAction& action) { okAction = action; }

private:
    DialogAction okAction;
};

// "Quit the game?"; a touch outside closes it.
class DialogExit : public MessageDialog {
public:
    static engine::RefPtr<DialogExit> create();
    void ok(const DialogAction& action) { okAction = action; }

private:
    DialogAction okAction;
};

// Surrender the online match or look for another competitor; a touch outside closes it.
class DialogLeaveGame : public MessageDialog {
public:
    static engine::RefPtr<DialogLeaveGame> create();
    void leave(const DialogAction& action) { leaveAction = action; }
    void findNewMatch(const DialogAction& action) { findNewMatchAction = action; }

private:
    DialogAction leaveAction;
    DialogAction findNewMatchAction;
};

// The web API's maintenance reason; no buttons, a touch outside closes it.
class DialogMaintain : public MessageDialog {
public:
    static engine::RefPtr<DialogMaintain> create(const std::string& text);
};

// "Cannot reach the server, try again?"; closes with its buttons only.
class DialogReconnect : public MessageDialog {
public:
    static engine::RefPtr<DialogReconnect> create();
    void ok(const DialogAction& action) { okAction = action; }
    void exit(const DialogAction& action) { exitAction = action; }

private:
    DialogAction okAction;
    DialogAction exitAction;
};

// A new version must be installed to play; closes with its buttons only.
class DialogUpdate : public MessageDialog {
public:
    static engine::RefPtr<DialogUpdate> create();
    void ok(const DialogAction& action) { okAction = action; }
    void exit(const DialogAction& action) { exitAction = action; }

private:
    DialogAction okAction;
    DialogAction exitAction;
};

// A new version is on its way; no buttons, a touch outside closes it.
class DialogWaitingUpdate : public MessageDialog {
public:
    static engine::RefPtr<DialogWaitingUpdate> create();
};

// Rate or share the game, or quit; a touch outside closes it.
class DialogRate : public MessageDialog {
public:
    static engine::RefPtr<DialogRate> create();
    void share(const DialogAction& action) { shareAction = action; }
    void rate(const DialogAction& action) { rateAction = action; }
    void exit(const DialogAction& action) { exitAction = action; }

private:
    DialogAction shareAction;
    DialogAction rateAction;
    DialogAction exitAction;
};
