/*
 * Holds what both databases share. Tokens and purchase ids are drawn here and stored through the
 * implementation's own write() or insertPurchase(), and openStore() picks the implementation by
 * the address.
 */
#include "server/store/Store.h"

#include "server/store/PostgresStore.h"
#include "server/store/SqliteStore.h"

#include <sodium.h>

namespace server {

StoreAddress StoreAddress::postgres(std::string connection) {
    // The path stays empty; `connection` must not be, since isPostgres() tests nothing else.
    StoreAddress address{std::filesystem::path()};
    address.connection = std::move(connection);
    return address;
}

Store::Store() {
    // A further store in the same process passes: sodium_init() returns 1 when already started,
    // and only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("store: libsodium cannot start");
}

std::string Store::issueToken(const std::string& name, Clock::time_point expires) {
    std::string token = randomToken();
    StoreWrite change;
    change.token = StoreWrite::Token{token, name, expires};
    write({&change});
    return token;
}

std::string Store::openPurchase(const std::string& name) {
    // 24 hex digits keep 96 of the token's 256 random bits.
    std::string id = randomToken().substr(0, 24);
    insertPurchase(id, name);
    return id;
}

std::unique_ptr<Store> openStore(const StoreAddress& address, StoreAccess access, std::int64_t startCoins) {
    if (address.isPostgres()) return std::make_unique<PostgresStore>(address.connection, access, startCoins);
    return std::make_unique<SqliteStore>(address.file, access, startCoins);
}

std::string randomToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // Two digits a byte and the closing zero: 65 characters for 32 bytes.
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

std::string tokenDigest(const std::string& token) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

} // namespace server
