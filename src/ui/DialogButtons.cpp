/*
 * Wraps button actions so that the click sounds first: closes packs `first` and the hiding into
 * one action for clicked, which calls `then` unchecked, so that must not be empty.
 */
#include "ui/DialogButtons.h"

#include "core/AudioManager.h"
#include "ui/DialogWidget.h"
#include "ui/GameButton.h"

namespace {
constexpr float kCloseSeconds = 0.5f; // passed to hide, which does not use it
} // namespace

DialogAction clicked(DialogAction then) {
    return [then = std::move(then)] {
        AudioManager::playSound(kButtonSound, 1.0f, false);
        then();
    };
}

DialogAction closes(DialogWidget& widget, DialogAction first) {
    return clicked([&widget, first = std::move(first)] {
        if (first) first();
        widget.hide(kCloseSeconds);
    });
}
