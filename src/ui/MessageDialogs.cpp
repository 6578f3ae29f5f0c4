/*
 * Builds the text dialogs from one recipe: initializeMessage sets up the panel and its wrapped
 * text, then each create adds its buttons and decides whether a touch outside closes the dialog.
 * The buttons are tied to action members that are still empty at that point, so the creator has to
 * call the setters before the player can press anything.
 */
#include "ui/MessageDialogs.h"

#include "core/LanguageManager.h"

namespace {

// Button places in the menu, whose origin is the panel's bottom centre (points).
const engine::Vec2 kLeftButton{-220, 110}, kMiddleButton{0, 110}, kRightButton{220, 110};
const engine::Vec2 kOnEdgeLeft{-250, 0}, kOnEdgeRight{250, 0}; // half over the panel's bottom edge

// Rise of the text above the panel's centre (points): a little more room under texts with buttons.
constexpr float kRiseAlert = 20, kRiseOverButtons = 10, kRiseNone = 0;

// Shortens the lookups below. The create methods that take a text call it message, since a
// parameter named text would hide this function.
std::string text(const char* key) {
    return LanguageManager::getString(key);
}

} // namespace

void MessageDialog::initializeMessage(const std::string& title, DialogType dialogType, const std::string& content,
                                      float rise, float margin) {
    // Must come first: the panel's size is read right after it.
    initialize(title, dialogType);
    const engine::Size size = getContentSize();
    // The margin is the total for both sides, as the text is centred: 20 leaves 10 points on each
    // side, the maintenance notice's 80 leaves 40.
    contentLabel = addContent(content, {size.width / 2, size.height / 2 + rise}, size.width - margin);
}

engine::RefPtr<DialogAlert> DialogAlert::create(const std::string& message) {
    auto dialog = engine::make<DialogAlert>();
    dialog->initializeMessage(text("dg_alert_title"), DialogType::Alert, message, kRiseAlert);
    // okAction is empty here; the ok setter fills it after create returns. The same holds for the
    // actions of the dialogs below.
    dialog->addButton("bt-v", kMiddleButton, dialog->okAction);
    return dialog;
}

engine::RefPtr<DialogExit> DialogExit::create() {
    auto dialog = engine::make<DialogExit>();
    dialog->initializeMessage(text("dg_exist_title"), DialogType::Exit, text("dg_exist_content"), kRiseOverButtons);
    dialog->addButton("bt-leave", kMiddleButton, dialog->okAction);
    dialog->hideOnTouchOutside = true;
    return dialog;
}

engine::RefPtr<DialogLeaveGame> DialogLeaveGame::create() {
    auto dialog = engine::make<DialogLeaveGame>();
    dialog->initializeMessage(text("dg_leave_title"), DialogType::LeaveGame, text("dg_leave_content"), kRiseOverButtons);
    // Surrender stands on the right and the search for another match on the left; the middle place
    // stays free.
    dialog->addButton("bt-surrender", kRightButton, dialog->leaveAction);
    dialog->addButton("bt-find", kLeftButton, dialog->findNewMatchAction);
    dialog->hideOnTouchOutside = true;
    return dialog;
}

engine::RefPtr<DialogMaintain> DialogMaintain::create(const std::string& message) {
    auto dialog = engine::make<DialogMaintain>();
    dialog->initializeMessage(text("dg_maintain_title"), DialogType::Maintain, message, kRiseNone, kMaintainContentMargin);
    // There is no button to close this notice, so the touch outside takes that part.
    dialog->hideOnTouchOutside = true;
    return dialog;
}

engine::RefPtr<DialogReconnect> DialogReconnect::create() {
    auto dialog = engine::make<DialogReconnect>();
    dialog->initializeMessage(text("dg_reconnect_title"), DialogType::Reconnect, text("dg_reconnect_content"), kRiseNone);
    // These two buttons sit on the panel's bottom edge, not inside it, so the text needs no rise
    // to make room. hideOnTouchOutside is left alone because the question wants an answer.
    dialog->addButton("bt-v", kOnEdgeRight, dialog->okAction);
    dialog->addButton("bt-x", kOnEdgeLeft, dialog->exitAction);
    return dialog;
}

engine::RefPtr<DialogUpdate> DialogUpdate::create() {
    auto dialog = engine::make<DialogUpdate>();
    dialog->initializeMessage(text("dg_update_title"), DialogType::Update, text("dg_update_content"), kRiseNone);
    // Same places as in the reconnect question: accept on the right, exit on the left.
    dialog->addButton("bt-v", kOnEdgeRight, dialog->okAction);
    dialog->addButton("bt-x", kOnEdgeLeft, dialog->exitAction);
    return dialog;
}

engine::RefPtr<DialogWaitingUpdate> DialogWaitingUpdate::create() {
    auto dialog = engine::make<DialogWaitingUpdate>();
    dialog->initializeMessage(text("dg_wait_title"), DialogType::WaitingUpdate, text("dg_wait_content"), kRiseNone);
    dialog->hideOnTouchOutside = true;
    return dialog;
}

engine::RefPtr<DialogRate> DialogRate::create() {
    auto dialog = engine::make<DialogRate>();
    dialog->initializeMessage(text("dg_rate_title"), DialogType::Rate, text("dg_rate_content"), kRiseOverButtons);
    // The one dialog here that fills all three places, 220 points apart.
    dialog->addButton("bt-share", kRightButton, dialog->shareAction);
    dialog->addButton("bt-rate", kMiddleButton, dialog->rateAction);
    dialog->addButton("bt-leave", kLeftButton, dialog->exitAction);
    dialog->hideOnTouchOutside = true;
    return dialog;
}
