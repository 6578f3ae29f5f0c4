#pragma once
// Password hashing with libsodium's crypto_pwhash (Argon2id, the interactive limits: about 64 MiB and
// tens of milliseconds a call). Never call it on the game loop's thread; the web API's threads do.

#include <optional>
#include <string>

namespace server {

// The self-describing hash string ("$argon2id$..."); nothing when the machine is out of memory.
std::optional<std::string> hashPassword(const std::string& password);
// True when `password` matches `hash`; false for a wrong password or a malformed hash.
bool verifyPassword(const std::string& hash, const std::string& password);
// A hash of nobody's password, made with the limits hashPassword uses: a login of an unknown name is
// checked against it, so that its answer costs the time (and memory) a known name's does.
const std::string& dummyPasswordHash();

} // namespace server
