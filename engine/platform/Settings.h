#pragma once
// Settings: the game's key-value settings store (booleans, 32-bit integers, strings), one file in the
// data folder, "settings.json" (format in KeyValueFile.h).
//
// Every set writes the whole file at once, atomically: a crash or a kill mid-write leaves the old or
// the new file. Every get takes the caller's default, returned when the key is missing or holds a value
// of another type. A corrupt or unreadable file is renamed aside ("settings.json.corrupt-<n>") and reads
// as defaults; the next set writes a good file. Secrets do not belong here: see CredentialStore.
// Thread-safe (the game writes from the main thread and from the socket's receive thread); each call
// holds the store's lock for its file write, a few milliseconds at most.

#include "engine/platform/KeyValueFile.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

// The persistent key-value settings of the program.
class Settings {
public:
    static constexpr std::string_view kFileName = "settings.json";

    // The process-wide store; memory only until the program opens it on its data folder.
    static Settings& getInstance();

    Settings() = default; // memory only: nothing is read or written
    explicit Settings(const std::filesystem::path& dataDirectory) { open(dataDirectory); }

    // Reads <dataDirectory>/settings.json; the folder is created (0700) on the first write.
    // False when the file was bad (then kept aside, or if that failed, never written: see lastError).
    bool open(const std::filesystem::path& dataDirectory);

    bool getBoolForKey(std::string_view key, bool defaultValue = false) const;
    std::int32_t getIntegerForKey(std::string_view key, std::int32_t defaultValue = 0) const;
    std::string getStringForKey(std::string_view key, std::string_view defaultValue = {}) const;

    // False when the file could not be written; the value is still read back until the process ends.
    bool setBoolForKey(std::string_view key, bool value);
    bool setIntegerForKey(std::string_view key, std::int32_t value);
    bool setStringForKey(std::string_view key, std::string_view value);
    // Keys that belong together, written as one replacement of the file: after a crash the file holds
    // the old values of all of them or the new values of all of them.
    bool setGroup(std::initializer_list<KeyedValue> group);

    std::filesystem::path path() const;
    std::string lastError() const;
    // Where open() kept a bad file (empty when the file was good or missing).
    std::filesystem::path keptAsidePath() const;

private:
    template <typename T> T get(std::string_view key, T defaultValue) const;
    bool set(std::string_view key, StoredValue value);

    mutable std::mutex mutex_; // guards file_
    KeyValueFile file_;
};

} // namespace engine
