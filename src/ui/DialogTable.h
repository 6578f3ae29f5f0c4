#pragma once
// DialogTable: what each dialog number means — whether the online gate runs before it is built, where
// it comes to rest, and the builder that makes it and wires its buttons (every button plays the click
// first unless its action says otherwise; "close" is DialogWidget::hide). A number whose dialog is not
// wired yet has no builder and, like a number outside the table, opens nothing.
//
// Wiring a dialog is naming its builder in its row of the table in DialogTable.cpp.
// Main thread only: builders run inside DialogWidget::show, and their button actions in the input step.

#include "engine/base/Ref.h"
#include "ui/Dialog.h"

#include <string>

class DialogWidget;

// What a builder is asked for.
struct DialogRequest {
    int type;
    const std::string& userName; // the stored account, for the login dialog
    const std::string& password;
};

// Makes the dialog, does what its opening does (sounds, stored values), and sets its button actions.
// nullptr builds nothing.
using DialogBuilder = engine::RefPtr<Dialog> (*)(DialogWidget& widget, const DialogRequest& request);

// Whether a dialog waits on the server discovery answer before it is built.
enum class DialogGate { None, Online };

// One row of the table.
struct DialogKind {
    int type;
    DialogGate gate;
    DialogBuilder build; // nullptr: not wired yet
    float restY;         // design points: the height the dialog slides to
};

// The row of `type`, or nullptr when the number means no dialog.
const DialogKind* findDialogKind(int type);

// The usual button actions, for builders: the click, then `then`; and the click, then `first` (when
// set), then close. The widget outlives its dialogs (they are its children), so an action may hold it.
DialogAction clicked(DialogAction then);
DialogAction closes(DialogWidget& widget, DialogAction first = {});
