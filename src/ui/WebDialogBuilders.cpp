/*
 * Builds dialogs from the request or from the main scene's current data and wires their buttons to
 * actions. In the two account forms, OK goes through clickedSubmit to that form's check, and only
 * a form that passes reaches sendAccount, which stores the account and posts it. The actions run
 * after the builder has returned; the purchase action keeps a reference to the widget, so the
 * widget must still exist when a pack is chosen.
 */
#include "ui/WebDialogBuilders.h"

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "engine/http/HttpClient.h"
#include "net/HttpUtils.h"
#include "scene/MainScene.h"
#include "ui/AccountDialogs.h"
#include "ui/DialogButtons.h"
#include "ui/DialogPurchase.h"
#include "ui/DialogRank.h"
#include "ui/DialogWidget.h"
#include "ui/GameButton.h"

namespace {

void toast(const char* key) {
    scene().showToastText(key);
}

// Only zero-length text counts as empty: a single space passes. An empty list gives false, so
// callers must still get as many fields as they index.
bool anyEmpty(const std::vector<std::string>& texts) {
    for (const auto& text : texts)
        if (text.empty()) return true;
    return false;
}

using FormSubmit = void (*)(const std::vector<std::string>& fields, const HttpAsker& asker);

// The account becomes the session's before the answer: a failed login leaves it for the next try.
void sendAccount(HttpUtils::Type kind, const char* path, const std::string& account,
                 const std::string& password, const HttpAsker& asker) {
    DataHolder::_userName.set(account);
    DataHolder::_userPass = password;
    scene().submitHttp(engine::HttpMethod::Post, kind, HttpUtils::apiAddress(path), {},
                       HttpUtils::accountBody(account, password), asker);
}

void submitLogin(const std::vector<std::string>& fields, const HttpAsker& asker) {
    // The check comes before sendAccount, so a refused form leaves the session's stored account as
    // it was.
    if (anyEmpty(fields)) return toast("txt_fill_fields");
    sendAccount(HttpUtils::Type::Login, HttpUtils::kLoginPath, fields[0], fields[1], asker);
}

void submitRegistration(const std::vector<std::string>& fields, const HttpAsker& asker) {
    if (anyEmpty(fields)) return toast("txt_fill_fields");
    // The fields come as account, password, repeated password; only the first two are sent. Two
    // empty passwords would be equal, which is why the empty check runs first.
    if (fields[1] != fields[2]) return toast("txt_incorrect_repass");
    sendAccount(HttpUtils::Type::SignUp, HttpUtils::kSignUpPath, fields[0], fields[1], asker);
}

// The click, then `submit` with the field texts and the form's dialog as the asker. The dialog keeps
// this action, so it holds the dialog's lifetime, not a counted pointer.
AccountSubmit clickedSubmit(FormSubmit submit, const Dialog& form) {
    return [submit, asker = HttpAsker::of(form)](const std::vector<std::string>& fields) {
        AudioManager::playSound(kButtonSound, 1.0f, false);
        submit(fields, asker);
    };
}

} // namespace

engine::RefPtr<Dialog> buildLogin(DialogWidget& widget, const DialogRequest& request) {
    auto dialog = DialogLogin::create(request.userName, request.password);
    dialog->submit(clickedSubmit(&submitLogin, *dialog));
    dialog->regAcc(clicked([] { scene().showDialog(DialogType::Register); }));
    dialog->cancel(closes(widget));
    return dialog;
}

engine::RefPtr<Dialog> buildRegister(DialogWidget& widget, const DialogRequest&) {
    auto dialog = DialogRegister::create();
    dialog->submit(clickedSubmit(&submitRegistration, *dialog));
    dialog->cancel(closes(widget));
    return dialog;
}

engine::RefPtr<Dialog> buildPurchase(DialogWidget& widget, const DialogRequest&) {
    auto dialog = DialogPurchase::create(scene()._purchasePacks);
    dialog->purchase([&widget](int pack) {
        AudioManager::playSound(kItemSelectSound, 1.0f, false);
        // sendPurchaseRequest takes no argument, so the chosen pack is stored in the scene before
        // the call.
        scene()._purchasePack = pack;
        scene().sendPurchaseRequest();
        widget.hide(0);
    });
    dialog->close(closes(widget));
    return dialog;
}

engine::RefPtr<Dialog> buildRank(DialogWidget&, const DialogRequest&) {
    return DialogRank::create(scene()._myTop, scene()._topPlayers);
}
