#include "tests/support/TempDirectory.h"

#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace testsupport {

TempDirectory::TempDirectory() {
    // mkdtemp() replaces the X's in place, so afterwards `pattern` holds the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "oremarsh-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    path_ = pattern;
}

TempDirectory::~TempDirectory() {
    // Tests take permissions away to simulate unreadable files; give them back so removal works. A
    // link is left alone: chmod would change what it points to (a system library, /dev/zero).
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_symlink(ignored)) continue;
        ::chmod(it->path().c_str(), it->is_directory(ignored) ? 0700 : 0600);
    }
    std::filesystem::remove_all(path_, ignored);
}

} // namespace testsupport
