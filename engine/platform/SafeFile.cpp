#include "engine/platform/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine::safe_file {

namespace {

std::string describe(std::string_view what, const std::filesystem::path& path, int errorNumber) {
    std::string text(what);
    text += " ";
    text += path.string();
    text += ": ";
    text += std::strerror(errorNumber);
    return text;
}

// Closes a descriptor on every return path.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return fd_; }
    // Closes now and reports the result (a failed close can mean lost data on some file systems).
    bool reset() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A rename is only durable once the folder entry itself reaches the disk.
void syncDirectory(const std::filesystem::path& directory) {
    FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

} // namespace

ReadStatus readAll(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                   std::string& error) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return ReadStatus::Missing;
        error = describe("cannot open", path, errno);
        return ReadStatus::Failed;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a regular file: " + path.string();
        return ReadStatus::Failed;
    }
    out.clear();
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            error = describe("cannot read", path, errno);
            return ReadStatus::Failed;
        }
        if (got == 0) return ReadStatus::Read;
        if (out.size() + static_cast<std::size_t>(got) > maxBytes) {
            error = "file too large: " + path.string();
            return ReadStatus::Failed;
        }
        out.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

bool replace(const std::filesystem::path& path, std::string_view bytes, mode_t mode, std::string& error) {
    const std::filesystem::path folder = folderOf(path);
    std::string temporary = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    // mkstemp creates the file with O_CREAT | O_EXCL and at most 0600, before any byte is written.
    FileDescriptor file(::mkstemp(temporary.data()));
    if (file.get() < 0) {
        error = describe("cannot create a file in", folder, errno);
        return false;
    }
    const auto fail = [&](std::string_view what) {
        error = describe(what, temporary, errno);
        file.reset();
        ::unlink(temporary.c_str());
        return false;
    };
    if (::fchmod(file.get(), mode) != 0) return fail("cannot set the mode of");
    if (!writeAll(file.get(), bytes)) return fail("cannot write");
    if (::fsync(file.get()) != 0) return fail("cannot sync");
    if (!file.reset()) return fail("cannot close");
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot rename");
    syncDirectory(folder);
    return true;
}

bool makeDirectories(const std::filesystem::path& directory, mode_t mode, std::string& error) {
    std::filesystem::path prefix;
    for (const auto& part : directory) {
        prefix /= part;
        if (::mkdir(prefix.c_str(), mode) == 0) {
            ::chmod(prefix.c_str(), mode); // mkdir's mode is cut by the umask
            continue;
        }
        struct stat info {};
        if (errno != EEXIST || ::stat(prefix.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            error = describe("cannot create the folder", prefix, errno);
            return false;
        }
    }
    return true;
}

std::filesystem::path moveAside(const std::filesystem::path& path, std::string_view tag, std::string& error) {
    for (int n = 1; n <= kMaxAsideCopies; ++n) {
        std::filesystem::path aside = path;
        aside += "." + std::string(tag) + "-" + std::to_string(n);
        // RENAME_NOREPLACE: an earlier copy kept aside is never overwritten, even by a racing process.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            syncDirectory(folderOf(path));
            return aside;
        }
        if (errno != EEXIST) {
            error = describe("cannot move aside", path, errno);
            return {};
        }
    }
    error = "too many copies kept aside beside " + path.string();
    return {};
}

} // namespace engine::safe_file
