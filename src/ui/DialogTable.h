#pragma once
// DialogTable: what each dialog number means — whether the online gate runs before it is built, where
// it comes to rest, and the builder that makes it and wires its buttons (every button plays the click
// first unless its action says otherwise; "close" is DialogWidget::hide). Every row has a builder; a
// number outside the table opens nothing.
//
// Wiring a dialog is naming its builder in its row of the table in DialogTable.cpp.
// Main thread only: builders run inside DialogWidget::show, and their button actions in the input step.

#include "ui/DialogKind.h"

// The table the start-up code gives the dialog manager.
const DialogTable& dialogTable();

// The row of `type`, or nullptr when its number means no dialog.
const DialogKind* findDialogKind(DialogType type);
