#include "engine/platform/Keyring.h"

#include "engine/platform/SharedLibrary.h"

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

// The functions of libsecret the keyring calls, opened by its first call (and g_error_free of the GLib
// it brings). Never opened by a run that keeps the keyring off.
struct Secret {
    SharedLibrary library{"libsecret-1.so.0", "secrets are kept in the credential file"};
    decltype(&secret_password_lookup_sync) lookup;
    decltype(&secret_password_store_sync) store;
    decltype(&secret_password_clear_sync) clear;
    decltype(&secret_password_free) free;
    decltype(&g_error_free) freeError;

    Secret() {
        library.bind(lookup, "secret_password_lookup_sync");
        library.bind(store, "secret_password_store_sync");
        library.bind(clear, "secret_password_clear_sync");
        library.bind(free, "secret_password_free");
        library.bind(freeError, "g_error_free");
        library.reportIfUnusable();
    }
};

// Null when libsecret cannot be used; `lastError` then says why.
const Secret* loadSecret(std::string& lastError) {
    static const Secret secret;
    if (secret.library.isUsable()) return &secret;
    lastError = secret.library.error();
    return nullptr;
}

// Takes the error's message and frees it; true when there was an error.
bool failed(const Secret& api, GError* error, std::string& lastError) {
    if (!error) return false;
    lastError = error->message ? error->message : "keyring error";
    api.freeError(error);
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
    const Secret* api = isOpen() ? loadSecret(lastError_) : nullptr;
    if (!api) return Lookup::Unreachable;
    const std::string keyText(key);
    GError* error = nullptr;
    gchar* found = api->lookup(&kSchema, nullptr, &error, "folder", folder_.c_str(), "key", keyText.c_str(), nullptr);
    if (failed(*api, error, lastError_)) return Lookup::Unreachable;
    if (!found) return Lookup::Missing;
    secret.assign(found);
    api->free(found);
    return Lookup::Found;
}

bool Keyring::store(std::string_view key, std::string_view secret) {
    const Secret* api = isOpen() ? loadSecret(lastError_) : nullptr;
    if (!api) return false;
    const std::string keyText(key), value(secret), label = kLabelPrefix + keyText;
    GError* error = nullptr;
    const gboolean stored = api->store(&kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                       &error, "folder", folder_.c_str(), "key", keyText.c_str(), nullptr);
    return !failed(*api, error, lastError_) && stored;
}

bool Keyring::remove(std::string_view key) {
    const Secret* api = isOpen() ? loadSecret(lastError_) : nullptr;
    if (!api) return false;
    const std::string keyText(key);
    GError* error = nullptr;
    api->clear(&kSchema, nullptr, &error, "folder", folder_.c_str(), "key", keyText.c_str(), nullptr);
    return !failed(*api, error, lastError_);
}

} // namespace engine
