#pragma once
// What a row of the dialog table holds, and the table as the dialog manager uses it. The rows and
// their builders are in DialogTable.cpp; the start-up code hands the table to the dialog manager, which
// so needs nothing of the main scene the builders work with.

#include "engine/base/Ref.h"
#include "ui/Dialog.h"
#include "scene/DialogType.h"
#include "scene/RoundNotes.h"

#include <string>

class DialogWidget;

// What a builder is asked for.
struct DialogRequest {
    DialogType type;
    const std::string& userName; // the stored account, for the login dialog
    const std::string& password;
    const RoundResult* round = nullptr; // the finish dialog's round, when it was opened for one
};

// Makes the dialog, does what its opening does (sounds, stored values), and sets its button actions.
using DialogBuilder = engine::RefPtr<Dialog> (*)(DialogWidget& widget, const DialogRequest& request);

// Whether a dialog waits on the server discovery answer before it is built.
enum class DialogGate { None, Online };

// One row of the table.
struct DialogKind {
    DialogType type;
    DialogGate gate;
    DialogBuilder build; // every row has one
    float restY;         // design points: the height the dialog slides to
};

// The table's questions: the row of a dialog (nullptr when the number means no dialog), and
// whether online play may go on (when it may not, the answer has already asked for the dialog that
// says why, or for none).
struct DialogTable {
    const DialogKind* (*find)(DialogType type);
    bool (*onlineGate)();
    bool (*checkWarning)();
};
