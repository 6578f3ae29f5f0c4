#pragma once
// The account dialogs: login (type 1) and registration (type 2). Each is a panel of one-line fields
// (10 characters at most, passwords masked) and a row of buttons whose actions the dialog manager
// sets right after creating the dialog.
//
// Typing: a touch inside a field opens the keyboard for it, a touch elsewhere on the panel closes it
// (the fields also open on a tap of their own). On the desktop the keyboard types into the focused
// field, Tab moves to the next field (from the last back to the first) and Enter presses OK. A dialog
// on its way out (its buttons switched off) ignores Enter. A field leaving the scene closes its own
// keyboard, so a dialog that goes closes them all.
//
// Not here: what the buttons do (checking the fields, the web requests: WebDialogBuilders).
// Main thread only; the actions run in the input step of a frame.

#include "ui/Dialog.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class EditBox;
}

// What the OK button of an account dialog hands over: the field texts, top to bottom.
using AccountSubmit = std::function<void(const std::vector<std::string>& fields)>;

// The fields, the keys and the OK button that the two account dialogs share.
class AccountDialog : public Dialog {
public:
    static constexpr int kMaxFieldLength = 10; // characters

    void submit(AccountSubmit action) { submitAction = std::move(action); }
    void cancel(const DialogAction& action) { cancelAction = action; }

    void onTouchEnded(const engine::Touch& touch) override;

    // Top to bottom.
    const std::vector<engine::EditBox*>& getFields() const { return fields; }
    std::vector<std::string> fieldTexts() const;

protected:
    ~AccountDialog() override = default;

    // Panel, title, keys, the OK and cancel buttons at ±`buttonX` on the panel's bottom edge.
    void initializeAccount(const std::string& title, DialogType dialogType, float buttonX);
    // A field and its background, anchored at the bottom centre `y` points above the panel's bottom.
    engine::EditBox* addField(const char* placeholderKey, float y, bool password);

    DialogAction okAction; // hands the field texts to submitAction
    DialogAction cancelAction;

private:
    void onKeyPressed(engine::KeyCode key);
    void onKeyReleased(engine::KeyCode key);
    void focusNextField();

    AccountSubmit submitAction;
    std::vector<engine::EditBox*> fields; // children
};

// Account name and password, with a button to register instead.
class DialogLogin : public AccountDialog {
public:
    static constexpr const char* kRegisterButtonName = "register"; // in the menu
    // Prefilled with `account` and `password` when both are given, otherwise with the stored account
    // (DataHolder's name and password) when there is one.
    static engine::RefPtr<DialogLogin> create(const std::string& account, const std::string& password);
    void regAcc(const DialogAction& action) { registerAction = action; }

protected:
    ~DialogLogin() override = default;

private:
    DialogAction registerAction;
};

// Account name, password and the password again.
class DialogRegister : public AccountDialog {
public:
    static engine::RefPtr<DialogRegister> create();

protected:
    ~DialogRegister() override = default;
};
