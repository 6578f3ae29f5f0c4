/*
 * Hashes and checks passwords with libsodium; the hash text carries its own salt and cost, so
 * nothing else need be stored beside it.
 */
#include "server/store/Passwords.h"

#include <sodium.h>

namespace server {

namespace {
// Made once by hashPassword from 32 random bytes that were then thrown away.
constexpr const char* kDummyHash =
    "$argon2id$v=19$m=65536,t=2,p=1$qck/kUfkZE0mPMw5msTUTw$NSw+pwDtaxWEY7ZhFpc6OGN4AaLT5Q744Udcsm2pYBQ";
} // namespace

std::optional<std::string> hashPassword(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return std::string(hash);
}

bool verifyPassword(const std::string& hash, const std::string& password) {
    // The verify call works on a string that fits crypto_pwhash_STRBYTES with its terminator; a
    // longer one counts as malformed.
    if (hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

const std::string& dummyPasswordHash() {
    static const std::string hash = kDummyHash;
    return hash;
}

} // namespace server
