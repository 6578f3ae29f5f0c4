#pragma once
// FileUtils: reads the game's files by asset path ("drawable/plists/objs0.plist") from one asset root.
//
// A relative path is joined to the root; an absolute path is used as it is (tests and tools read files
// outside the asset folder). Nothing else is done to a path: no search list, no URL, no shell.
// Reads never throw: a missing or unreadable file gives no value and, when asked, a message that names
// the file and the reason.
//
// The root is set once at start-up (before the loader thread runs); after that every function here may
// be called from any thread.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The asset root and whole-file reads relative to it.
class FileUtils {
public:
    static FileUtils& getInstance();

    // Default root: the "assets" folder beside the executable when there is one, else "assets" under
    // the working directory (the build folder, where the tests run).
    void setAssetRoot(const std::string& root);
    std::string getAssetRoot() const;

    // The path a file is read from; an empty path gives the root itself.
    std::string fullPathForFilename(const std::string& path) const;
    bool isFileExist(const std::string& path) const;
    // The folder part of an asset path ("a/b/c.plist" -> "a/b/"; "c.plist" -> "").
    static std::string directoryOf(const std::string& path);

    std::optional<std::vector<std::uint8_t>> getDataFromFile(const std::string& path,
                                                             std::string* error = nullptr) const;
    std::optional<std::string> getStringFromFile(const std::string& path, std::string* error = nullptr) const;

private:
    FileUtils();

    mutable std::mutex mutex_; // guards root_
    std::string root_;
};

} // namespace engine
