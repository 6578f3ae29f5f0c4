#pragma once
// TemporaryDataFolder: a fresh, empty data folder for one run (0700, under $TMPDIR or /tmp), removed
// with everything in it when the object goes. Headless runs use it so that automation never touches
// the player's own settings (the launch counter, the practice progress).

#include <filesystem>
#include <string>

namespace oremarsh {

// Owns one temporary folder for its lifetime.
class TemporaryDataFolder {
public:
    // Creates the folder; path() is empty and `error` says why when it could not.
    explicit TemporaryDataFolder(std::string& error);
    ~TemporaryDataFolder();
    TemporaryDataFolder(const TemporaryDataFolder&) = delete;
    TemporaryDataFolder& operator=(const TemporaryDataFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace oremarsh
