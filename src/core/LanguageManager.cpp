/*
 * Turns a language number into the texts the game shows, using one JSON table that is held in
 * memory and replaced whole. The static number _lang selects the table file, and reload reads it
 * when the single instance is created and again on each choose. Lookups go through that instance,
 * so the first one loads the table if nothing has before. A switch must therefore set _lang before
 * it reaches the instance.
 */
#include "core/LanguageManager.h"

#include "core/ResourceManager.h"
#include "core/SettingsKeys.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/FontCache.h"
#include "engine/platform/Settings.h"
#include "engine/scene/TextLayout.h"

#include <cstdlib>

#include <rapidjson/document.h>

int LanguageManager::_lang = 0;

namespace {
// VL Gothic's kana and kanji fill nearly the whole em, DejaVu's capitals about three quarters of it:
// at 85 % of the asked size the Japanese texts stand as tall as the English ones in the same panels.
constexpr float kJapaneseFontScale = 0.85f;
} // namespace

struct LanguageManager::Table {
    rapidjson::Document document;
};

LanguageManager& LanguageManager::getInstance() {
    static LanguageManager instance;
    return instance;
}

LanguageManager::LanguageManager() : table_(std::make_unique<Table>()) {
    reload();
}
// Defined here, where Table is complete, because unique_ptr needs the full type to delete it.
LanguageManager::~LanguageManager() = default;

std::string LanguageManager::getString(const std::string& key) {
    return getInstance().lookup(key);
}

std::string LanguageManager::getString(const std::string& key, std::string_view value) {
    std::string text = getString(key);
    // "%s" is sought through the whole text before "%d", and only the first match is replaced: "%d
    // of %s" with "7" gives "%d of 7".
    for (const char* placeholder : {"%s", "%d"}) {
        const std::size_t at = text.find(placeholder);
        if (at != std::string::npos) return text.replace(at, 2, value);
    }
    return text;
}

std::string LanguageManager::tableFileFor(int lang) {
    switch (lang) {
    case 1:
        return "vi.json";
    case 2:
        return "ja.json";
    default:
        return "en.json";
    }
}

std::optional<int> LanguageManager::languageOfCode(std::string_view code) {
    if (code == "en") return kEnglish;
    if (code == "vi") return kVietnamese;
    if (code == "ja") return kJapanese;
    return std::nullopt;
}

const char* LanguageManager::codeOf(int lang) {
    return lang == kJapanese ? "ja" : lang == kVietnamese ? "vi" : "en";
}

std::optional<int> LanguageManager::storedLanguage() {
    return languageOfCode(engine::Settings::getInstance().getStringForKey(settings::kLanguage));
}

void LanguageManager::chooseAndStore(int lang) {
    choose(lang);
    engine::Settings::getInstance().setStringForKey(settings::kLanguage, codeOf(lang));
}

int LanguageManager::languageOfLocale(std::string_view locale) {
    // "ll", "ll_CC", "ll_CC.charset@modifier": the language is what comes before the first of "_.@".
    return languageOfCode(locale.substr(0, locale.find_first_of("_.@"))).value_or(kEnglish);
}

int LanguageManager::desktopLanguage() {
    // An empty variable counts as unset, but the first non-empty one decides alone: LC_ALL "C"
    // gives English even when LANG is "ja_JP.UTF-8".
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) return languageOfLocale(value);
    return kEnglish;
}

void LanguageManager::choose(int lang) {
    _lang = lang;
    engine::setLineBreakLanguage(codeOf(lang));
    auto& fonts = engine::FontCache::getInstance();
    // Cleared on every switch, or the Japanese face would remain after leaving Japanese.
    fonts.clearReplacements();
    if (lang == kJapanese) {
        fonts.setReplacement(ResourceManager::kFont, ResourceManager::kJapaneseFont, kJapaneseFontScale);
        fonts.setReplacement(engine::FontCache::kSystemFontPath, ResourceManager::kJapaneseFont, kJapaneseFontScale);
    }
    getInstance().reload();
}

void LanguageManager::reload() {
    // Starts from an empty object, so after a failed load every lookup returns its key instead of
    // a text in the previous language. It must be an object because lookup walks its members.
    table_->document.SetObject();
    auto text = engine::FileUtils::getInstance().getStringFromFile("languages/" + tableFileFor(_lang));
    if (!text) return;
    rapidjson::Document parsed;
    parsed.Parse(text->c_str(), text->size());
    // Swap hands over the allocator along with the values, so the texts outlive parsed.
    if (!parsed.HasParseError() && parsed.IsObject()) table_->document.Swap(parsed);
}

std::string LanguageManager::lookup(const std::string& key) const {
    const auto& root = table_->document;
    // A linear scan in file order: the first of duplicate keys wins, and a value that is not a
    // string yields the key.
    for (auto member = root.MemberBegin(); member != root.MemberEnd(); ++member) {
        const auto& name = member->name;
        if (name.GetStringLength() == key.size() &&
            key.compare(0, key.size(), name.GetString(), key.size()) == 0)
            return member->value.IsString()
                       ? std::string(member->value.GetString(), member->value.GetStringLength())
                       : key;
    }
    return key;
}
