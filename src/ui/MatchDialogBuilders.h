#pragma once
// The dialog manager's builders for the online match's result (4) and leave question (5).
//
//   result: opening pauses the music and plays the win sound; the dialog shows the result the match
//           stored in the main scene (and empties its names). replay: busy, `shopping`; find: busy,
//           `leaveRoom`.
//   leave:  opening pauses the music. surrender: busy, `leaveGame(LeaveMode::Surrender)`; find: busy,
//           `leaveGame(LeaveMode::FindAnother)`.
// Every button clicks first and closes the dialog last; what the server answers moves the screens.
//
// Main thread only: builders run inside DialogWidget::show, their actions in the input step.

#include "ui/DialogKind.h"

engine::RefPtr<Dialog> buildFinishGame(DialogWidget& widget, const DialogRequest& request);
engine::RefPtr<Dialog> buildLeaveGame(DialogWidget& widget, const DialogRequest& request);
