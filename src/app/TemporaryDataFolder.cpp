#include "app/TemporaryDataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace oremarsh {

TemporaryDataFolder::TemporaryDataFolder(std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/oremarsh-data-XXXXXX";
    if (::mkdtemp(pattern.data())) { // mkdtemp makes it 0700
        path_ = pattern;
        return;
    }
    error = "cannot create a temporary data folder from '" + pattern + "': " + std::strerror(errno) +
            " (name one with --data-dir)";
}

TemporaryDataFolder::~TemporaryDataFolder() {
    std::error_code ignored; // nothing to tell the player at exit; the folder is in the system's temp area
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

} // namespace oremarsh
