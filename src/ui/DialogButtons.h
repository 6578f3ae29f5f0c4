#pragma once
// The usual button actions of the dialog builders: the click, then `then`; and the click, then `first`
// (when set), then close (DialogWidget::hide). The widget outlives its dialogs (they are its children),
// so an action may hold it. Main thread only: actions run in the input step.

#include "ui/Dialog.h"

class DialogWidget;

DialogAction clicked(DialogAction then);
DialogAction closes(DialogWidget& widget, DialogAction first = {});
