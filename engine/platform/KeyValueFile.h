#pragma once
// KeyValueFile: typed values under string keys, kept in one JSON file and rewritten whole on each change.
//
// File format: one JSON object; each member is a key and its JSON kind is the value's type:
//     { "c_rate": 3, "sound_en": true, "user_name": "miner" }
// true/false is a boolean, an integer number within 32 bits an integer, a string a string. Members of any
// other kind (null, fractions, larger numbers, arrays, objects) are never read as a value but are kept as
// they are when the file is rewritten. A file that cannot be read or parsed, whose root is not an object,
// or that nests arrays and objects deeper than kMaxNesting, is renamed aside ("<file>.corrupt-<n>") and
// the store starts empty; if it cannot even be moved, the store keeps its values in memory only, so that
// the bad file is never overwritten before it is kept.
// The parse reads the text as a stream of events with a stack of bounded depth: no recursion, so no
// file can exhaust the call stack. Not thread-safe: the stores built on it hold their own lock.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <variant>

namespace engine {

using StoredValue = std::variant<bool, std::int32_t, std::string>;

// A key and the value to store under it, for writing several keys as one change.
struct KeyedValue {
    std::string_view key;
    StoredValue value;
};

// One store file and the values read from it; without a file (default-constructed) it lives in memory.
class KeyValueFile {
public:
    enum class LoadResult { Loaded, Missing, KeptAside, Unavailable };

    static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;
    // Levels of arrays and objects, the root object counting as one. The stores themselves write one
    // level; a member of another kind may bring a few more.
    static constexpr int kMaxNesting = 32;

    // What a file holds: the typed values, and the members of other kinds as compact JSON text.
    struct Contents {
        std::map<std::string, StoredValue, std::less<>> values;
        std::map<std::string, std::string, std::less<>> foreign;
    };
    // False (and `out` unspecified) when `text` is not a store file.
    static bool parse(std::string_view text, Contents& out);
    // The file's text, members in key order; parse(serialize(c)) gives c back.
    static std::string serialize(const Contents& contents);

    KeyValueFile() = default;
    // `fileMode` is given to the file on every write (and to an existing file found looser on load);
    // the folders created for it get `folderMode`.
    KeyValueFile(std::filesystem::path path, mode_t fileMode, mode_t folderMode);

    // Replaces the values with the file's. Missing: empty store, the file is made on the first write.
    LoadResult load();

    const StoredValue* find(std::string_view key) const;
    // Each persists at once, as one replacement of the file: after a crash the file holds either all of
    // the change or none of it. False when the file could not be written: the change is kept in memory,
    // and the first such failure since load is one warning line on stderr.
    bool set(std::string_view key, StoredValue value);
    bool set(std::initializer_list<KeyedValue> group);
    bool remove(std::string_view key);

    bool isPersistent() const { return persistent_; }
    const std::filesystem::path& path() const { return path_; }
    // Why the last load or write failed; names files and system errors, never a value.
    const std::string& lastError() const { return lastError_; }
    // Where the last load put a bad file (empty when it kept none).
    const std::filesystem::path& keptAsidePath() const { return keptAside_; }

private:
    void assign(std::string_view key, StoredValue value);
    bool save();
    LoadResult keepAside();
    void tightenMode();

    std::filesystem::path path_;
    mode_t fileMode_ = 0600;
    mode_t folderMode_ = 0700;
    bool persistent_ = false;
    Contents contents_;
    std::string lastError_;
    std::filesystem::path keptAside_;
    bool warnedUnsaved_ = false; // a failed save has been reported on stderr
};

} // namespace engine
