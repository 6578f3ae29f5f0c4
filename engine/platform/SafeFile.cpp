#include "engine/platform/SafeFile.h"

#include <algorithm>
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

FaultHook& faultHook() {
    static FaultHook hook;
    return hook;
}

// Runs one step of a replace; the fault hook may refuse it first. `call` returns false with errno set.
template <typename Call> bool runStep(Step step, Call call) {
    if (const FaultHook& hook = faultHook()) {
        if (const int error = hook(step)) {
            errno = error;
            return false;
        }
    }
    return call();
}

// Writes the next chunk of `bytes` (a short write writes less) and drops what was written.
bool writeChunk(int fd, std::string_view& bytes) {
    const std::size_t size = std::min(bytes.size(), kWriteChunkBytes);
    for (;;) {
        const ssize_t written = ::write(fd, bytes.data(), size);
        if (written >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            return true;
        }
        if (errno != EINTR) return false;
    }
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty())
        if (!runStep(Step::Write, [&] { return writeChunk(fd, bytes); })) return false;
    return true;
}

std::string temporaryPrefix(const std::filesystem::path& path) {
    return "." + path.filename().string() + ".tmp-";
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
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer; it is refused below all the same.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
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
    std::string temporary = (folder / (temporaryPrefix(path) + "XXXXXX")).string();
    // mkstemp creates the file with O_CREAT | O_EXCL and at most 0600, before any byte is written.
    int created = -1;
    runStep(Step::Create, [&] { return (created = ::mkstemp(temporary.data())) >= 0; });
    FileDescriptor file(created);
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
    if (!runStep(Step::Sync, [&] { return ::fsync(file.get()) == 0; })) return fail("cannot sync");
    if (!runStep(Step::Close, [&] { return file.reset(); })) return fail("cannot close");
    if (!runStep(Step::Rename, [&] { return ::rename(temporary.c_str(), path.c_str()) == 0; }))
        return fail("cannot rename");
    syncDirectory(folder);
    return true;
}

void setFaultHook(FaultHook hook) {
    faultHook() = std::move(hook);
}

int removeStaleTemporaries(const std::filesystem::path& path, std::chrono::seconds minAge) {
    const std::string prefix = temporaryPrefix(path);
    constexpr std::size_t kSuffixLength = 6; // mkstemp's XXXXXX
    const auto latest = std::filesystem::file_time_type::clock::now() - minAge;
    std::error_code failure; // a folder that cannot be listed has nothing to clear: no error to give
    int removed = 0;
    for (std::filesystem::directory_iterator it(folderOf(path), failure), end; !failure && it != end;
         it.increment(failure)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::error_code ignored;
        if (it->is_regular_file(ignored) && it->last_write_time(ignored) < latest &&
            std::filesystem::remove(it->path(), ignored))
            ++removed;
    }
    return removed;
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
