#pragma once
// DataFolder: the server's data folder, held for the process's life. Two servers on one folder would
// each overwrite the other's saves, so the folder carries a lock file (oremarsh.lock, flock) that the
// first server holds until it ends, however it ends (the kernel lets go of a dead process's lock); the
// file says whose pid holds it. A folder the server makes is made 0700; one that exists keeps its mode.
//
// Made once at start-up, on the main thread.

#include <filesystem>
#include <string>

namespace server {

// The data folder, made when missing and locked against a second server.
class DataFolder {
public:
    static constexpr const char* kLockFile = "oremarsh.lock";

    // Throws std::runtime_error with the whole message: the folder in use (naming the other server's
    // pid), or a folder or lock file that cannot be made, with the system's reason.
    explicit DataFolder(const std::filesystem::path& folder);
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    const std::filesystem::path& path() const { return folder_; }

private:
    std::filesystem::path folder_;
    int lock_ = -1; // the lock file, open (and locked) until the destructor
};

} // namespace server
