#pragma once
// SecretStore: where a secret (the remembered password) is kept between runs — the desktop keyring when
// one answers, otherwise the owner-only credential file.
//
// A secret found in the file while a keyring answers moves into the keyring: the file then holds it
// only because an earlier version put it there, or because the last run found no keyring, so it is the
// newer value. It leaves the file only once the keyring holds it, so nothing is lost on the way; and
// every write that reaches the keyring takes the file's copy away.
//
// Not here: the two stores themselves (Keyring, CredentialStore), which the program opens on its data
// folder first. Main thread only, like the keyring.

#include <string>
#include <string_view>

namespace engine {

// The keyring-or-file policy for the game's secrets.
class SecretStore {
public:
    // The secret of `key`, "" when neither store has one.
    static std::string get(std::string_view key);
    // False when neither store could keep it (memory still holds it in the credential store).
    static bool set(std::string_view key, std::string_view secret);
};

} // namespace engine
