// Arbitrary bytes as a settings or credentials file.
//
// Whatever comes, reading it must not crash or recurse, and a file that reads must come back the same
// through a rewrite: the text written for it reads as the same values and foreign members, and writing
// that again gives the same text.
// Runs under AddressSanitizer and UndefinedBehaviorSanitizer.
#include "engine/platform/KeyValueFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using engine::KeyValueFile;
    KeyValueFile::Contents read;
    if (!KeyValueFile::parse(std::string_view(reinterpret_cast<const char*>(data), size), read)) return 0;
    const std::string written = KeyValueFile::serialize(read);
    KeyValueFile::Contents reread;
    if (!KeyValueFile::parse(written, reread)) std::abort();
    if (reread.values != read.values || reread.foreign != read.foreign) std::abort();
    if (KeyValueFile::serialize(reread) != written) std::abort();
    return 0;
}
