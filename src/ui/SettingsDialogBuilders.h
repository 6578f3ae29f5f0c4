#pragma once
// The builders of the settings (15) and how-to-play (16) dialogs, for the dialog table. Both open from
// the home screen and, over a paused practice match, from its pause dialog: there every way out of
// them leads back to the pause dialog, so the match never stands paused with nothing to resume it.
// The help marks itself seen ("help_seen") when it opens; the home screen offers it until then.
// Main thread only.

#include "ui/DialogKind.h"

engine::RefPtr<Dialog> buildSettings(DialogWidget& widget, const DialogRequest& request);
engine::RefPtr<Dialog> buildHelp(DialogWidget& widget, const DialogRequest& request);
