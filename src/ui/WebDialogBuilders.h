#pragma once
// The dialog manager's builders for the dialogs of the web API's services: login (1), registration (2),
// the coin packs (7) and the leaderboard (11).
//
//   login:        OK with both fields filled keeps them as the session's account and sends the login;
//                 with one empty it asks to fill the fields and sends nothing. Register opens the
//                 registration dialog in its place; cancel closes.
//   registration: OK with every field filled and the password repeated byte for byte keeps the account
//                 and sends the registration; otherwise a toast says what is missing and nothing is
//                 sent (no busy indicator). Cancel closes.
//   coin packs:   the main scene's offer as it is now; choosing a pack plays the item sound instead
//                 of the click, keeps the pack's number, sends the purchase request and closes.
//   leaderboard:  the main scene's own row and list as they are now; no buttons.
// Every button clicks first. The answers are the main scene's (onLoginHttp, onSignUpHttp,
// onTopPlayersHttp).
//
// Main thread only: builders run inside DialogWidget::show, their actions in the input step.

#include "ui/DialogKind.h"

engine::RefPtr<Dialog> buildLogin(DialogWidget& widget, const DialogRequest& request);
engine::RefPtr<Dialog> buildRegister(DialogWidget& widget, const DialogRequest& request);
engine::RefPtr<Dialog> buildPurchase(DialogWidget& widget, const DialogRequest& request);
engine::RefPtr<Dialog> buildRank(DialogWidget& widget, const DialogRequest& request);
