#include "server/store/DataFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace server {

namespace {
constexpr mode_t kLockMode = 0600;
constexpr std::size_t kPidBytes = 32; // more than the decimal digits of any pid

std::string reasonOf(int error) {
    return std::error_code(error, std::generic_category()).message();
}

void makeFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::exists(folder, error)) return;
    std::filesystem::create_directories(folder, error);
    if (!error) std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    if (error) throw std::runtime_error("cannot make the data folder " + folder.string() + ": " + error.message());
}

// The database's WAL and shared-memory files come and go beside it: a folder the server may not write
// in would otherwise surface later as SQLite's "unable to open database file". The kernel's answer
// counts what modes do not (an immutable folder, a read-only file system) even for root.
void checkWritable(const std::filesystem::path& folder) {
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        throw std::runtime_error("the data folder " + folder.string() + " cannot be written: " + reasonOf(errno));
}

// The pid the holder wrote, as text; "unknown" when it has not written it yet.
std::string holderOf(int lock) {
    char bytes[kPidBytes] = {};
    const ssize_t count = ::pread(lock, bytes, sizeof bytes - 1, 0);
    std::string_view text(bytes, count > 0 ? static_cast<std::size_t>(count) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    return text.empty() ? "unknown" : std::string(text);
}

bool writePid(int lock) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    return ::ftruncate(lock, 0) == 0 && ::pwrite(lock, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
}
} // namespace

DataFolder::DataFolder(const std::filesystem::path& folder, FolderLock lock) : folder_(folder) {
    makeFolder(folder_);
    checkWritable(folder_);
    if (lock == FolderLock::None) return;
    const auto file = folder_ / kLockFile;
    lock_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kLockMode);
    if (lock_ < 0) throw std::runtime_error("cannot open the lock file " + file.string() + ": " + reasonOf(errno));
    try {
        if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK) throw std::runtime_error("cannot lock " + file.string() + ": " + reasonOf(errno));
            throw std::runtime_error("the data folder " + folder_.string() + " is in use by another server (pid " +
                                     holderOf(lock_) + ")");
        }
        if (!writePid(lock_)) throw std::runtime_error("cannot write " + file.string() + ": " + reasonOf(errno));
    } catch (...) {
        ::close(lock_);
        throw;
    }
}

DataFolder::~DataFolder() {
    if (lock_ >= 0) ::close(lock_);
}

} // namespace server
