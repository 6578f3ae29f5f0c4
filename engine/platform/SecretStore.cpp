/*
 * Both calls try the keyring first. The credential file serves when that fails, and on a read its
 * copy wins over the keyring's.
 */
#include "engine/platform/SecretStore.h"

#include "engine/platform/CredentialStore.h"
#include "engine/platform/Keyring.h"

namespace engine {

std::string SecretStore::get(std::string_view key) {
    auto& file = CredentialStore::getInstance();
    std::string secret;
    const Keyring::Lookup found = Keyring::getInstance().lookup(key, secret);
    if (found == Keyring::Lookup::Unreachable) return file.get(key);
    if (!file.has(key)) return found == Keyring::Lookup::Found ? secret : std::string();
    secret = file.get(key);
    // A refused store leaves the file's copy in place, so the next get() finds it and tries the
    // move again.
    if (Keyring::getInstance().store(key, secret)) file.remove(key);
    return secret;
}

bool SecretStore::set(std::string_view key, std::string_view secret) {
    auto& file = CredentialStore::getInstance();
    if (!Keyring::getInstance().store(key, secret)) return file.set(key, secret);
    if (file.has(key)) file.remove(key);
    return true;
}

} // namespace engine
