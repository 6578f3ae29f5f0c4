/*
 * Runs each call on a key-value file under one mutex and narrows the stored values to strings.
 * Opening swaps in a new file object, which the later calls then work on.
 */
#include "engine/platform/CredentialStore.h"

namespace engine {

namespace {
constexpr mode_t kSecretFileMode = 0600;
constexpr mode_t kFolderMode = 0700;
} // namespace

CredentialStore& CredentialStore::getInstance() {
    static CredentialStore instance;
    return instance;
}

bool CredentialStore::open(const std::filesystem::path& dataDirectory) {
    std::lock_guard lock(mutex_);
    file_ = KeyValueFile(dataDirectory / kFileName, kSecretFileMode, kFolderMode);
    const auto result = file_.load();
    // A missing file counts as success, as on a first run; other results give false.
    return result == KeyValueFile::LoadResult::Loaded || result == KeyValueFile::LoadResult::Missing;
}

std::string CredentialStore::get(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(mutex_);
    const StoredValue* value = file_.find(key);
    // A value of another type is treated as absent, so the caller gets the default, in line with
    // has().
    const auto* secret = value ? std::get_if<std::string>(value) : nullptr;
    // Returned as a copy made under the lock, because a later set or remove may change the stored
    // string.
    return secret ? *secret : std::string(defaultValue);
}

bool CredentialStore::has(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const StoredValue* value = file_.find(key);
    return value && std::holds_alternative<std::string>(*value);
}

bool CredentialStore::set(std::string_view key, std::string_view secret) {
    std::lock_guard lock(mutex_);
    return file_.set(key, std::string(secret));
}

bool CredentialStore::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    return file_.remove(key);
}

std::filesystem::path CredentialStore::path() const {
    std::lock_guard lock(mutex_);
    return file_.path();
}

std::string CredentialStore::lastError() const {
    std::lock_guard lock(mutex_);
    return file_.lastError();
}

} // namespace engine
