/*
 * Lays out the settings panel and wires its controls. create() initializes the base dialog first,
 * because the rows measure from the panel's content size and put their controls in its menu; row
 * names and values are children of the dialog itself. A volume press goes through a plain function
 * to AudioManager, and both labels are then read back from there, so no volume is stored here. A
 * fullscreen press goes straight to the backend, while a language press only passes a number to
 * the callback set by the builder.
 */
#include "ui/SettingsDialog.h"

#include "core/AudioManager.h"
#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "engine/backend/Backend.h"
#include "engine/director/Director.h"
#include "engine/platform/Trace.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/MenuItemToggle.h"
#include "ui/GameButton.h"

#include <string>

namespace {

// Panel points (780 x 520, origin bottom left). The controls stand left of the key list.
constexpr float kRowNameX = 50, kMusicY = 372, kEffectsY = 292, kLanguageY = 212, kFullscreenY = 132;
constexpr float kMinusX = 290, kValueX = 380, kPlusX = 470;
constexpr float kLanguageX[DialogSettings::kLanguageCount] = {305, 415, 525};
constexpr float kToggleX = 300;
// addControl leaves its buttons at their own scale; the fullscreen toggle takes this one, so 100
// points become 70.
constexpr float kControlScale = 0.7f; // the 100-point round buttons, for the rows
constexpr float kRowFontSize = 30, kValueFontSize = 26, kLanguageFontSize = 22, kKeysFontSize = 16;
constexpr engine::Vec2 kKeysTopLeft{592, 410};
// The column ends at 592 + 170 = 762, 18 points inside the panel's right edge.
constexpr float kKeysWidth = 170;
constexpr engine::Vec2 kHelpButton{-120, 52}, kOkButton{120, 52}; // menu points (bottom centre)
constexpr engine::Color3B kChosenColour{253, 189, 55}, kOtherColour{255, 248, 226};

// The language names, each in itself; Japanese needs its own face whatever the current language.
struct LanguageName {
    const char* name;
    const char* font;
};
// Indexed by LanguageManager's language number, as kLanguageX is, so a new language needs its
// entry at the same place in both.
constexpr LanguageName kLanguageNames[DialogSettings::kLanguageCount] = {
    {"English", ResourceManager::kFont},
    {"Tiếng Việt", ResourceManager::kFont},
    {"日本語", ResourceManager::kJapaneseFont},
};

std::string percent(std::int32_t value) {
    return std::to_string(value) + " %";
}

// No limit is applied to the sum here: a plus press at 100 passes 110. The label shows what
// AudioManager reports afterwards, not this sum.
void changeMusic(std::int32_t delta) {
    AudioManager::setMusicVolume(AudioManager::musicVolume() + delta);
}

void changeEffects(std::int32_t delta) {
    AudioManager::setEffectsVolume(AudioManager::effectsVolume() + delta);
}

// May be null, so both uses in addFullscreenRow test it.
engine::Backend* backend() {
    return engine::Director::getInstance().getBackend();
}

void click() {
    AudioManager::playSound(kButtonSound, 1.0f, false);
}

} // namespace

engine::RefPtr<DialogSettings> DialogSettings::create() {
    auto dialog = engine::make<DialogSettings>();
    dialog->initialize(LanguageManager::getString("dg_settings_title"), DialogType::Settings);
    dialog->hideOnTouchOutside = true;
    dialog->addVolumeRow("txt_music", kMusicY, dialog->musicValue, &changeMusic);
    dialog->addVolumeRow("txt_effects", kEffectsY, dialog->effectsValue, &changeEffects);
    dialog->addLanguageRow(kLanguageY);
    dialog->addFullscreenRow(kFullscreenY);
    dialog->addKeyList();
    // Writes to both value labels, so it has to follow the two addVolumeRow calls that create them
    // blank.
    dialog->showVolumes();
    dialog->addButton("bt-help", kHelpButton, dialog->helpAction);
    dialog->addButton("bt-v", kOkButton, dialog->okAction);
    return dialog;
}

engine::Label* DialogSettings::addRowName(const char* key, float y) {
    auto name = engine::Label::createWithTTF(LanguageManager::getString(key), kFont, kRowFontSize);
    name->setColor(kContentColor);
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(kRowNameX, y);
    // 305 - 50 - 62 = 193 points, so a long translation ends by x = 243, 62 points short of the
    // first language tile's centre.
    name->scaleToFitWidth(kLanguageX[0] - kRowNameX - 62);
    addChild(name);
    return name.get();
}

engine::MenuItem* DialogSettings::addControl(const std::string& frame, engine::Vec2 position,
                                             std::function<void()> action) {
    // The action runs last because it can lead to this dialog being replaced: picking a language
    // shows the settings anew, and nothing here is touched after that.
    auto button = createGameButton(frame + ".png", [action = std::move(action)](engine::Ref*) {
        click();
        action();
    });
    // Turns panel points into menu points, whose origin is the bottom centre: on the 780-point
    // panel x = 290 becomes -100, and y stays as it is.
    button->setPosition(position.x - getContentSize().width / 2, position.y);
    menu->addChild(button);
    return button.get();
}

// `value` refers to the member that showVolumes writes to later. The buttons capture `this` and
// the function pointer `change`, not that reference.
void DialogSettings::addVolumeRow(const char* key, float y, engine::Label*& value,
                                  void (*change)(std::int32_t delta)) {
    addRowName(key, y);
    addControl("bt-minus", {kMinusX, y}, [this, change] {
        change(-kVolumeStep);
        showVolumes();
    });
    addControl("bt-plus", {kPlusX, y}, [this, change] {
        change(kVolumeStep);
        showVolumes();
    });
    auto label = engine::Label::createWithTTF("", kFont, kValueFontSize);
    label->setColor(kContentColor);
    label->setPosition(kValueX, y);
    addChild(label);
    value = label.get();
}

void DialogSettings::showVolumes() {
    musicValue->setString(percent(AudioManager::musicVolume()));
    effectsValue->setString(percent(AudioManager::effectsVolume()));
}

void DialogSettings::addLanguageRow(float y) {
    addRowName("txt_language", y);
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        auto* tile = addControl("bt-lang", {kLanguageX[lang], y}, [this, lang] {
            // The current language is compared at the press, not when the row is built. With no
            // callback set, a press only clicks.
            if (lang != LanguageManager::_lang && languageAction) languageAction(lang);
        });
        const LanguageName& language = kLanguageNames[lang];
        auto name = engine::Label::createWithTTF(language.name, language.font, kLanguageFontSize);
        // Coloured once, while building. The highlight moves after a pick because the builder
        // shows a new dialog.
        name->setTextColor({lang == LanguageManager::_lang ? kChosenColour : kOtherColour, 255});
        name->setAnchorOnInk({0.5f, 0.5f});
        name->setPosition(tile->getContentSize().width / 2, tile->getContentSize().height / 2);
        // Leaves 8 points free on each side of the tile.
        name->scaleToFitWidth(tile->getContentSize().width - 16);
        tile->addChild(name);
    }
}

// The same switch as F11 in a window; the window keeps the choice for the next run.
void DialogSettings::addFullscreenRow(float y) {
    addRowName("txt_fullscreen", y);
    auto toggle = engine::MenuItemToggle::create(
        [this](engine::Ref*) {
            click();
            // The index follows the order of the two faces passed below, so swapping them would
            // invert the setting.
            const bool on = fullscreenToggle->getSelectedIndex() == 0;
            // Without a backend the press is still heard and traced, but no screen changes.
            if (engine::Backend* window = backend()) window->setFullscreen(on);
            engine::Trace::emit("fullscreen", {{"on", on}});
        },
        {createGameButton("bt-v.png"), createGameButton("bt-x.png")});
    const engine::Backend* window = backend();
    // Starts from the window's real state, so a switch made with F11 before the dialog opened is
    // shown; no backend counts as off.
    toggle->setSelectedIndex(window && window->isFullscreen() ? 0 : 1);
    toggle->setScale(kControlScale);
    toggle->setPosition(kToggleX - getContentSize().width / 2, y);
    menu->addChild(toggle);
    // The press callback goes through this member, not the local, so it must be set before the
    // first press.
    fullscreenToggle = toggle.get();
}

void DialogSettings::addKeyList() {
    auto title = engine::Label::createWithTTF(LanguageManager::getString("txt_keys"), kFont, kRowFontSize);
    title->setColor(kContentColor);
    title->setAnchorPoint({0, 1});
    title->setPosition(kKeysTopLeft);
    title->scaleToFitWidth(kKeysWidth);
    addChild(title);
    auto list = engine::Label::createWithTTF(LanguageManager::getString("txt_keys_list"), kFont, kKeysFontSize,
                                             {kKeysWidth, 0}, engine::TextHAlignment::Left);
    list->setColor(kContentColor);
    list->setAnchorPoint({0, 1});
    // Starts at y = 410 - 45 = 365, under the title; anchored by its top left, a longer list grows
    // downwards.
    list->setPosition(kKeysTopLeft.x, kKeysTopLeft.y - 45);
    addChild(list);
}
