/*
 * Puts one mutex and typed access around a KeyValueFile. The typed getters and setters pass
 * through the private get() and set(), which take the lock; setGroup(), open() and the accessors
 * take it themselves. The mutex is not recursive, so code holding it must not call another of
 * these methods.
 */
#include "engine/platform/Settings.h"

namespace engine {

namespace {
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;
} // namespace

Settings& Settings::getInstance() {
    static Settings instance;
    return instance;
}

bool Settings::open(const std::filesystem::path& dataDirectory) {
    std::lock_guard lock(mutex_);
    file_ = KeyValueFile(dataDirectory / kFileName, kFileMode, kFolderMode);
    const auto result = file_.load();
    // A missing file is normal before the first write, so it counts as success.
    return result == KeyValueFile::LoadResult::Loaded || result == KeyValueFile::LoadResult::Missing;
}

template <typename T> T Settings::get(std::string_view key, T defaultValue) const {
    std::lock_guard lock(mutex_);
    // The pointer comes from file_, so the value is copied out while the lock is still held. If
    // the key holds the string "5", get_if<std::int32_t> gives null and the caller's default comes
    // back.
    const StoredValue* value = file_.find(key);
    const T* typed = value ? std::get_if<T>(value) : nullptr;
    return typed ? *typed : defaultValue;
}

bool Settings::getBoolForKey(std::string_view key, bool defaultValue) const {
    return get(key, defaultValue);
}

std::int32_t Settings::getIntegerForKey(std::string_view key, std::int32_t defaultValue) const {
    return get(key, defaultValue);
}

std::string Settings::getStringForKey(std::string_view key, std::string_view defaultValue) const {
    return get(key, std::string(defaultValue));
}

bool Settings::set(std::string_view key, StoredValue value) {
    std::lock_guard lock(mutex_);
    return file_.set(key, std::move(value));
}

bool Settings::setBoolForKey(std::string_view key, bool value) {
    return set(key, value);
}
bool Settings::setIntegerForKey(std::string_view key, std::int32_t value) {
    return set(key, value);
}
bool Settings::setStringForKey(std::string_view key, std::string_view value) {
    return set(key, std::string(value));
}

bool Settings::setGroup(std::initializer_list<KeyedValue> group) {
    std::lock_guard lock(mutex_);
    // One lock spans the whole group, so a getter on another thread can't see half of it.
    return file_.set(group);
}

std::filesystem::path Settings::path() const {
    std::lock_guard lock(mutex_);
    return file_.path();
}

std::string Settings::lastError() const {
    std::lock_guard lock(mutex_);
    return file_.lastError();
}

std::filesystem::path Settings::keptAsidePath() const {
    std::lock_guard lock(mutex_);
    return file_.keptAsidePath();
}

} // namespace engine
