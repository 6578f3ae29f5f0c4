#pragma once
// KeyValueFile: typed values under string keys, kept in one JSON file and rewritten whole on each change.
//
// File format: one JSON object; each member is a key and its JSON kind is the value's type:
//     { "c_rate": 3, "sound_en": true, "user_name": "miner" }
// true/false is a boolean, an integer number within 32 bits an integer, a string a string. Members of any
// other kind (null, fractions, larger numbers, arrays, objects) are never read as a value but are kept as
// they are when the file is rewritten. A file that cannot be read or parsed, or whose root is not an
// object, is renamed aside ("<file>.corrupt-<n>") and the store starts empty; if it cannot even be moved,
// the store keeps its values in memory only, so that the bad file is never overwritten before it is kept.
// Not thread-safe: the stores built on it hold their own lock.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <variant>

namespace engine {

using StoredValue = std::variant<bool, std::int32_t, std::string>;

// One store file and the values read from it; without a file (default-constructed) it lives in memory.
class KeyValueFile {
public:
    enum class LoadResult { Loaded, Missing, KeptAside, Unavailable };

    static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

    KeyValueFile() = default;
    // `fileMode` is given to the file on every write (and to an existing file found looser on load);
    // the folders created for it get `folderMode`.
    KeyValueFile(std::filesystem::path path, mode_t fileMode, mode_t folderMode);

    // Replaces the values with the file's. Missing: empty store, the file is made on the first write.
    LoadResult load();

    const StoredValue* find(std::string_view key) const;
    // Both persist at once; false when the file could not be written (the value is kept in memory).
    bool set(std::string_view key, StoredValue value);
    bool remove(std::string_view key);

    bool isPersistent() const { return persistent_; }
    const std::filesystem::path& path() const { return path_; }
    // Why the last load or write failed; names files and system errors, never a value.
    const std::string& lastError() const { return lastError_; }
    // Where the last load put a bad file (empty when it kept none).
    const std::filesystem::path& keptAsidePath() const { return keptAside_; }

private:
    bool parse(const std::string& text);
    std::string serialize() const;
    bool save();
    LoadResult keepAside();
    void tightenMode();

    std::filesystem::path path_;
    mode_t fileMode_ = 0600;
    mode_t folderMode_ = 0700;
    bool persistent_ = false;
    std::map<std::string, StoredValue, std::less<>> values_;
    std::map<std::string, std::string, std::less<>> foreign_; // members of other JSON kinds, as JSON text
    std::string lastError_;
    std::filesystem::path keptAside_;
};

} // namespace engine
