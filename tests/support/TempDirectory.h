#pragma once
// TempDirectory: a fresh folder under the system's temporary folder, removed with everything in it
// when the object goes away. Tests use one each, so they can run in parallel.

#include <filesystem>

namespace testsupport {

// A private scratch folder for one test.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace testsupport
