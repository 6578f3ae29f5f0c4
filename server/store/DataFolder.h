#pragma once
// DataFolder: the server's data folder, held for the process's life. Two servers on one folder would
// each overwrite the other's saves, so the folder carries a lock file (oremarsh.lock, flock) that the
// first server holds until it ends, however it ends (the kernel lets go of a dead process's lock); the
// file says whose pid holds it. Only a process that serves the game port takes it: a web API alone
// writes nothing from memory (each of its changes is one conditional statement), so it may share the
// folder with the game server that holds it. A folder the server makes is made 0700; one that exists
// keeps its mode.
//
// Made once at start-up, on the main thread.

#include <filesystem>
#include <string>

namespace server {

// Whether a process takes the folder's lock.
enum class FolderLock { GameServer, None };

// The data folder, made when missing and locked against a second game server.
class DataFolder {
public:
    static constexpr const char* kLockFile = "oremarsh.lock";

    // Throws std::runtime_error with the whole message: the folder in use (naming the other server's
    // pid), or a folder or lock file that cannot be made, with the system's reason.
    explicit DataFolder(const std::filesystem::path& folder, FolderLock lock = FolderLock::GameServer);
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    const std::filesystem::path& path() const { return folder_; }

private:
    std::filesystem::path folder_;
    int lock_ = -1; // the lock file, open (and locked) until the destructor; -1 without the lock
};

} // namespace server
