#pragma once
// The dialog manager's builders for the practice pause (12) and result (13) dialogs: what opening each
// does to the music, the practice match and the practice level, and what each of their buttons does.
//
//   pause:  opening pauses the music and the match. replay: maybe an interstitial, the practice shop
//           (the match is abandoned); resume: the match music and the match go on; leave: maybe an
//           interstitial, home.
//   result: opening pauses the music; a win or a draw plays the win sound and advances the level
//           (wrapping after the last one), stored at once; a loss plays the fail sound. replay: the
//           shop; next: maybe an interstitial, the shop; leave: maybe an interstitial, home.
// Every button clicks first and closes the dialog last. "Maybe" is a draw of one in two.
//
// Not here: the dialogs' looks and the outcome they count (PracticeDialogs.h); leaving the match screen,
// which clears the match and stores the practice record (GameLayerPractice::hide).
// Main thread only: builders run inside DialogWidget::show, their actions in the input step.

#include "ui/DialogKind.h"

engine::RefPtr<Dialog> buildPracticePause(DialogWidget& widget, const DialogRequest& request);
engine::RefPtr<Dialog> buildPracticeResult(DialogWidget& widget, const DialogRequest& request);
