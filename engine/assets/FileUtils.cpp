/*
 * Turns asset paths into file system paths and reads whole files into memory. Both read calls
 * resolve the path against the current root, then share one template that differs only in the
 * container it fills. The mutex is held just while the root is copied or replaced, not during disk
 * access.
 */
#include "engine/assets/FileUtils.h"

#include <SDL.h>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace engine {

namespace {

namespace fs = std::filesystem;

std::string defaultAssetRoot() {
    // SDL allocates this string and leaves freeing it to the caller, through SDL_free. A null
    // result skips the deleter and leads to the relative fallback below.
    const std::unique_ptr<char, decltype(&SDL_free)> base(SDL_GetBasePath(), &SDL_free);
    if (base) {
        const fs::path beside = fs::path(base.get()) / "assets";
        std::error_code ignored;
        if (fs::is_directory(beside, ignored)) return beside.string();
    }
    return "assets";
}

template <typename Container>
std::optional<Container> readWhole(const std::string& fullPath, std::string* error) {
    auto fail = [&](const std::string& reason) -> std::optional<Container> {
        if (error) *error = "cannot read " + fullPath + ": " + reason;
        return std::nullopt;
    };
    std::error_code ec;
    const fs::file_status status = fs::status(fullPath, ec);
    if (!fs::exists(status)) return fail("no such file");
    // Turned away before opening, because some platforms let a stream open a folder and fail only
    // once it is read.
    if (fs::is_directory(status)) return fail("it is a folder");
    // Cleared so that a value left by an earlier call is not reported as the reason for this
    // failure; if it stays 0, the message is the plain "cannot open".
    errno = 0;
    std::ifstream in(fullPath, std::ios::binary);
    // error_code's message, unlike strerror, is safe on any thread.
    if (!in)
        return fail(errno != 0 ? std::error_code(errno, std::generic_category()).message() : "cannot open");
    Container bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("read error");
    return bytes;
}

} // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() : root_(defaultAssetRoot()) {}

void FileUtils::setAssetRoot(const std::string& root) {
    std::lock_guard lock(mutex_);
    root_ = root;
}

std::string FileUtils::getAssetRoot() const {
    std::lock_guard lock(mutex_);
    return root_;
}

std::string FileUtils::fullPathForFilename(const std::string& path) const {
    const fs::path given(path);
    if (given.is_absolute()) return path;
    const fs::path root(getAssetRoot());
    // Joining an empty path would add a trailing separator, giving "assets/" instead of "assets".
    if (path.empty()) return root.string();
    return (root / given).string();
}

bool FileUtils::isFileExist(const std::string& path) const {
    std::error_code ec;
    // Folders do not count, so an empty path, which resolves to the root folder, gives false.
    return fs::is_regular_file(fullPathForFilename(path), ec);
}

std::string FileUtils::directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::optional<std::vector<std::uint8_t>> FileUtils::getDataFromFile(const std::string& path,
                                                                    std::string* error) const {
    return readWhole<std::vector<std::uint8_t>>(fullPathForFilename(path), error);
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& path, std::string* error) const {
    return readWhole<std::string>(fullPathForFilename(path), error);
}

} // namespace engine
