#pragma once
// LanguageManager: the localised text table, looked up by key.
//
// The table is "languages/<lang>.json" under the asset root, a JSON object of key -> text. A key the
// table lacks (or a table that cannot be read) returns the key itself, so a missing text shows up on
// screen and in tests instead of crashing. Main thread only.

#include <memory>
#include <string>

// The text table of the chosen language.
class LanguageManager {
public:
    // 1 = Vietnamese, 2 = Japanese, anything else English; read when the instance is created.
    static int _lang;

    static LanguageManager& getInstance();
    static std::string getString(const std::string& key);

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
