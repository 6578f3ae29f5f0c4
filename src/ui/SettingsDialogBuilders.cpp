#include "ui/SettingsDialogBuilders.h"

#include "core/SettingsKeys.h"
#include "engine/platform/Settings.h"
#include "scene/MainScene.h"
#include "ui/DialogButtons.h"
#include "ui/DialogWidget.h"
#include "ui/HelpDialog.h"
#include "ui/SettingsDialog.h"

namespace {

// Closes the dialog, or over a paused practice match goes back to the pause dialog.
DialogAction leaves(DialogWidget& widget) {
    if (!scene().isInCurLayer(ScreenName::PracticeGame)) return [&widget] { widget.hide(0.5f); };
    return [] { scene().showDialog(DialogType::PracticePause); };
}

} // namespace

engine::RefPtr<Dialog> buildSettings(DialogWidget& widget, const DialogRequest&) {
    auto dialog = DialogSettings::create();
    dialog->dismissAction = leaves(widget);
    dialog->ok(clicked(dialog->dismissAction));
    dialog->help(clicked([] { scene().showDialog(DialogType::Help); }));
    // The dialog itself is rebuilt too, in the new language.
    dialog->languageChosen([](int lang) {
        scene().changeLanguage(lang);
        scene().showDialog(DialogType::Settings);
    });
    return dialog;
}

engine::RefPtr<Dialog> buildHelp(DialogWidget& widget, const DialogRequest&) {
    engine::Settings::getInstance().setBoolForKey(settings::kHelpSeen, true);
    auto dialog = DialogHelp::create();
    dialog->dismissAction = leaves(widget);
    dialog->ok(clicked(dialog->dismissAction));
    return dialog;
}
