#pragma once
// LanguageManager: the localised text table, looked up by key.
//
// The table is "languages/<lang>.json" under the asset root, a JSON object of key -> text. A key the
// table lacks (or a table that cannot be read) returns the key itself, so a missing text shows up on
// screen and in tests instead of crashing. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The text table of the chosen language.
class LanguageManager {
public:
    // 1 = Vietnamese, 2 = Japanese, anything else English; read when the instance is created.
    static int _lang;
    static constexpr int kEnglish = 0, kVietnamese = 1, kJapanese = 2;

    // The language of a code ("en", "vi", "ja"); nothing for any other text.
    static std::optional<int> languageOfCode(std::string_view code);
    // The code of a language ("en", "vi", "ja").
    static const char* codeOf(int lang);
    // The language the player chose in the settings ("language"); nothing when none is stored or the
    // stored value is not one of the three codes.
    static std::optional<int> storedLanguage();
    // Switches to `lang` (choose) and stores it as the player's choice. Main thread.
    static void chooseAndStore(int lang);
    // The language a POSIX locale name asks for ("ja_JP.UTF-8" -> Japanese); English for the rest.
    static int languageOfLocale(std::string_view locale);
    // The desktop's language: the first of LC_ALL, LC_MESSAGES and LANG that is set, as POSIX reads them.
    static int desktopLanguage();
    // Switches to `lang`: its table (from the current asset root) and, for Japanese, the Japanese
    // face in place of the game's two fonts. Main thread, before the texts are shown.
    static void choose(int lang);

    static LanguageManager& getInstance();
    static std::string getString(const std::string& key);
    // The text of `key` with its one placeholder ("%s" or "%d") replaced by `value`, taken as it is
    // (a "%" in the value is not read as a conversion); a text without one is returned unchanged.
    static std::string getString(const std::string& key, std::string_view value);

    // The file the language number selects: "en.json", "vi.json" or "ja.json".
    static std::string tableFileFor(int lang);
    // Loads the table again from the current asset root and _lang (tests switch languages).
    void reload();

    ~LanguageManager();

private:
    LanguageManager();
    std::string lookup(const std::string& key) const;

    struct Table;
    std::unique_ptr<Table> table_;
};
