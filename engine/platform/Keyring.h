#pragma once
// Keyring: secrets in the desktop's keyring — the Secret Service on the session bus, reached through
// libsecret. Each secret is kept under its key and the data folder it belongs to, so two data folders
// (two players, or a test's temporary one) never share a secret, just as their credential files do not.
//
// Off until open() names a data folder: a test or tool that never opens it never reaches a desktop's
// real keyring by accident. Without a session bus, or without a Secret Service on it, every call fails
// at once with a reason (lastError) and the caller falls back to the credential file; with a bus whose
// service hangs, a call may wait for the bus's own time-out (about 25 s). libsecret itself is opened
// by the first call on an open keyring; without it every call fails the same way, with the loader's
// reason.
//
// Values are never logged or traced; error texts are libsecret's and carry no secret.
// Main thread only: each call is a blocking round trip on the bus.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Secret strings in the desktop's keyring, per data folder.
class Keyring {
public:
    enum class Lookup { Unreachable, Missing, Found };

    // The process-wide keyring; off until opened.
    static Keyring& getInstance();

    void open(const std::filesystem::path& dataDirectory);
    void close();
    bool isOpen() const { return !folder_.empty(); }

    // Found: `secret` holds the value. Missing: the keyring answered and has none. Unreachable: it is
    // off, or no keyring answered (see lastError).
    Lookup lookup(std::string_view key, std::string& secret);
    // False when the keyring is off, unreachable or refuses.
    bool store(std::string_view key, std::string_view secret);
    // True when the keyring answered (whether or not it held the key).
    bool remove(std::string_view key);

    std::string lastError() const { return lastError_; }

private:
    std::string folder_; // the data folder's absolute path, "" while off
    std::string lastError_;
};

} // namespace engine
