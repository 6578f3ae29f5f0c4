/*
 * Tests the folders and files by trying them out, and turns the first problem found into a message
 * for the player. The three checks share no state and can run in any order. Their filesystem
 * queries use the error_code overloads, so a query that fails counts as "no" instead of throwing.
 */
#include "app/StartupChecks.h"

#include "core/ResourceManager.h"
#include "engine/platform/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace oremarsh {
namespace {

constexpr mode_t kDataFolderMode = 0700;
constexpr mode_t kProbeMode = 0600;

// The loading screen's logo, the label font and the English texts: without them nothing shows.
constexpr const char* kRequiredAssets[] = {"drawable/loading/logo.jpg", ResourceManager::kFont,
                                           "languages/en.json"};

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

} // namespace

std::string checkAssetFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    // A missing folder, or one that cannot be looked up, gets this message too.
    if (!std::filesystem::is_directory(folder, ec))
        return "--assets " + quoted(folder) + " is not a folder (the built assets are in build/assets)";
    for (const char* name : kRequiredAssets)
        if (!std::filesystem::is_regular_file(folder / name, ec))
            return "--assets " + quoted(folder) + " holds no game assets (" + name +
                   " is missing): build them with scripts/play, or name build/assets";
    return "";
}

std::string checkDataFolder(const std::filesystem::path& folder) {
    const std::string option = "the data folder";
    std::error_code ec;
    // A path that does not exist passes here, since makeDirectories() below creates it.
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec))
        return option + " " + quoted(folder) + " is a file, not a folder";
    std::string error;
    if (!engine::safe_file::makeDirectories(folder, kDataFolderMode, error))
        return option + " " + quoted(folder) + ": " + error + " (choose another folder with --data-dir)";
    // Permission bits do not tell (root, read-only mounts): only a file really created does.
    std::string probe = (folder / ".oremarsh-probe-XXXXXX").string();
    // mkstemp writes the name it chose over the X's in `probe`, which is why the string is mutable
    // and why unlink() below finds the right file. It creates a new file and never opens an
    // existing one.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return option + " " + quoted(folder) + " cannot be written: " + std::strerror(errno) +
               " (choose another folder with --data-dir)";
    ::close(fd);
    ::unlink(probe.c_str());
    return "";
}

std::string checkWritableFile(const std::filesystem::path& path, const std::string& option) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return option + " " + quoted(path) + " is a folder";
    // Asked before the open, because O_CREAT makes a missing file and the answer would then be yes
    // every time. Only a file that was not there before is removed again.
    const bool existed = std::filesystem::exists(path, ec);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kProbeMode); // no O_TRUNC: kept as it was
    if (fd < 0) return option + " " + quoted(path) + " cannot be written: " + std::strerror(errno);
    ::close(fd);
    if (!existed) ::unlink(path.c_str());
    return "";
}

} // namespace oremarsh
