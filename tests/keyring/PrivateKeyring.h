#pragma once
// PrivateKeyring: a session bus and a Secret Service of the test's own — a dbus-daemon and a
// gnome-keyring-daemon unlocked with a test password, with a temporary HOME and XDG_RUNTIME_DIR — so
// that a test stores into a real keyring without touching the machine's. While it lives, this
// process's DBUS_SESSION_BUS_ADDRESS names its bus (set it up before the first keyring call: the
// process keeps its first bus connection).
//
// The bus is ended by its process id when the object goes; the keyring daemon leaves with its bus.
// Locking and unlocking talk to the daemon on this process's own bus connection (the one libsecret
// shares), as gnome-keyring wants the secret's session opened by the same caller. Main thread only.

#include "tests/support/TempDirectory.h"

#include <string>
#include <sys/types.h>

namespace testsupport {

// A private bus with an unlocked keyring on it.
class PrivateKeyring {
public:
    PrivateKeyring();
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // Empty when the bus or the keyring could not be started.
    const std::string& problem() const { return problem_; }
    // What `secret-tool lookup` finds for these attributes, from another process; nullopt-like "":
    // none (or an error).
    std::string lookupFromOutside(const std::string& attributes) const;
    // Locks the default collection, as a screen lock does: the keyring still answers a lookup, but
    // refuses to store. False (with the reason in lastError()) when the service would not.
    bool lockDefaultCollection();
    // Unlocks it again with the test password, without a prompt.
    bool unlockDefaultCollection();
    const std::string& lastError() const { return lastError_; }

private:
    std::string environment() const; // the shell assignments the daemons and tools run with

    TempDirectory home_, runtime_;
    std::string address_;
    pid_t busPid_ = 0;
    std::string problem_;
    std::string lastError_;
};

} // namespace testsupport
