/*
 * Turns each lookup, store and remove into one blocking libsecret call whose attributes pair the
 * folder set by open() with the caller's key. An empty folder string is the off state, so calls
 * made before open() or after close() return without touching the bus. Errors from all three pass
 * through one helper, which leaves the text for lastError().
 */
#include "engine/platform/Keyring.h"

#include <libsecret/secret.h>

namespace engine {

namespace {

// Items of this game, told apart by data folder and key. libsecret's reserved fields stay zero, and
// the attribute list ends at the first unnamed entry.
SecretSchema makeSchema() {
    SecretSchema schema{};
    schema.name = "com.brindlecove.oremarsh.Secret";
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {"folder", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[1] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}

const SecretSchema kSchema = makeSchema();

constexpr const char* kLabelPrefix = "Oremarsh ";

// Takes the error's message and frees it; true when there was an error.
bool failed(GError* error, std::string& lastError) {
    // Without an error the previous text stays, so lastError() can still describe an earlier call
    // after a success.
    if (!error) return false;
    lastError = error->message ? error->message : "keyring error";
    g_error_free(error);
    return true;
}

} // namespace

Keyring& Keyring::getInstance() {
    static Keyring instance;
    return instance;
}

void Keyring::open(const std::filesystem::path& dataDirectory) {
    // The folder is matched as text, so one directory needs one spelling: from /home/a,
    // "x/../data" becomes "/home/a/data". Symbolic links are not resolved.
    folder_ = std::filesystem::absolute(dataDirectory).lexically_normal().string();
    lastError_.clear();
}

void Keyring::close() {
    folder_.clear();
}

Keyring::Lookup Keyring::lookup(std::string_view key, std::string& secret) {
    if (!isOpen()) return Lookup::Unreachable;
    const std::string keyText(key);
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(&kSchema, nullptr, &error, "folder", folder_.c_str(), "key",
                                               keyText.c_str(), nullptr);
    if (failed(error, lastError_)) return Lookup::Unreachable;
    // Null with no error means that no item matched.
    if (!found) return Lookup::Missing;
    secret.assign(found);
    // Memory from libsecret needs its own free, which also wipes the secret.
    secret_password_free(found);
    return Lookup::Found;
}

bool Keyring::store(std::string_view key, std::string_view secret) {
    if (!isOpen()) return false;
    const std::string keyText(key), value(secret), label = kLabelPrefix + keyText;
    GError* error = nullptr;
    const gboolean stored =
        secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                   &error, "folder", folder_.c_str(), "key", keyText.c_str(), nullptr);
    return !failed(error, lastError_) && stored;
}

bool Keyring::remove(std::string_view key) {
    if (!isOpen()) return false;
    const std::string keyText(key);
    GError* error = nullptr;
    // The result is ignored because it is also false when nothing matched; only an error counts as
    // failure.
    secret_password_clear_sync(&kSchema, nullptr, &error, "folder", folder_.c_str(), "key", keyText.c_str(),
                               nullptr);
    return !failed(error, lastError_);
}

} // namespace engine
