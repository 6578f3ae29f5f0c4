#pragma once
// CredentialStore: secrets (the remembered password) under string keys, in "credentials.json" of the
// data folder, apart from the settings file.
//
// A stand-in for the platform's protected credential storage: no encryption is claimed. What it does is
// keep secrets out of the settings file and away from other users: the file is created with mode 0600
// before a byte is written (whatever the umask), a looser file found on open is tightened, and a data
// folder it creates gets 0700. Writes are atomic like the settings (same format, same corrupt-file
// handling). Values are never logged or traced, and error texts name files only.
// Thread-safe; each call holds the store's lock for its file write.

#include "engine/platform/KeyValueFile.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

// Secret strings kept for the player between runs, readable by the player's account only.
class CredentialStore {
public:
    static constexpr std::string_view kFileName = "credentials.json";

    // The process-wide store; memory only until the program opens it on its data folder.
    static CredentialStore& getInstance();

    CredentialStore() = default; // memory only
    explicit CredentialStore(const std::filesystem::path& dataDirectory) { open(dataDirectory); }

    // False when the file was bad (kept aside, or if that failed, never written: see lastError).
    bool open(const std::filesystem::path& dataDirectory);

    std::string get(std::string_view key, std::string_view defaultValue = {}) const;
    // Whether a secret is kept under `key`.
    bool has(std::string_view key) const;
    // Both false when the file could not be written; memory still holds the change.
    bool set(std::string_view key, std::string_view secret);
    bool remove(std::string_view key);

    std::filesystem::path path() const;
    std::string lastError() const;

private:
    mutable std::mutex mutex_; // guards file_
    KeyValueFile file_;
};

} // namespace engine
