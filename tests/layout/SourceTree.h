#pragma once
// The tree's own sources as the layout tests read them: the .h and .cpp files under a folder of the
// checkout. Header only; any thread.

#include <filesystem>
#include <vector>

namespace layout {

namespace fs = std::filesystem;
inline const fs::path kRoot = OREMARSH_SOURCE_DIR;

inline bool isSource(const fs::path& path) {
    return path.extension() == ".h" || path.extension() == ".cpp";
}

// Every source under `folder` (relative to the checkout), at any depth.
inline std::vector<fs::path> sourcesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder))
        if (isSource(entry.path())) files.push_back(entry.path());
    return files;
}

} // namespace layout
