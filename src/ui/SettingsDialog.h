#pragma once
// DialogSettings: the player's settings, type 15 — the music and effects volumes (0 to 100 %, ten a
// step), the language of the texts, the whole screen or a window, a way to the how-to-play pages, and
// the keys the game understands (read only). The volumes and the screen change here at once; the
// language and the help are the builder's to carry out (the screens are rebuilt, another dialog opens).
//
// Main thread only: the controls run in the input step. The dialog keeps its children.

#include "ui/Dialog.h"

#include <cstdint>
#include <functional>

namespace engine {
class MenuItemToggle;
}

// The settings dialog.
class DialogSettings : public Dialog {
public:
    static constexpr std::int32_t kVolumeStep = 10; // per cent a press
    static constexpr int kLanguageCount = 3;        // English, Vietnamese, Japanese, in that order

    static engine::RefPtr<DialogSettings> create();

    // Runs with the language picked (LanguageManager's numbers); the current one does nothing.
    void languageChosen(std::function<void(int)> action) { languageAction = std::move(action); }
    void help(const DialogAction& action) { helpAction = action; }
    void ok(const DialogAction& action) { okAction = action; }

    // The shown values, for tests and the screenshot tool.
    engine::Label* getMusicValue() const { return musicValue; }
    engine::Label* getEffectsValue() const { return effectsValue; }
    engine::MenuItemToggle* getFullscreenToggle() const { return fullscreenToggle; }

protected:
    ~DialogSettings() override = default;

private:
    void addVolumeRow(const char* key, float y, engine::Label*& value, void (*change)(std::int32_t delta));
    void addLanguageRow(float y);
    void addFullscreenRow(float y);
    void addKeyList();
    engine::Label* addRowName(const char* key, float y);
    void showVolumes();
    // A small button of frame `frame` centred on `position` (panel points) that runs `action`.
    engine::MenuItem* addControl(const std::string& frame, engine::Vec2 position, std::function<void()> action);

    std::function<void(int)> languageAction;
    DialogAction helpAction;
    DialogAction okAction;
    engine::Label* musicValue = nullptr;   // child
    engine::Label* effectsValue = nullptr; // child
    engine::MenuItemToggle* fullscreenToggle = nullptr; // child of the menu; 0: on, 1: off
};
