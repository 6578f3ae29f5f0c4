#pragma once
// SafeFile: the file operations under the settings and credential stores.
//
// A file is replaced whole (temporary file in the same folder, fsync, rename over, fsync of the
// folder), so a crash or a kill at any moment leaves either the old or the new content, never a mix.
// A bad file is renamed aside, never deleted. What this does not do: locking between processes (two
// programs writing the same file keep the last rename) or cleaning up the temporary file of a writer
// that was killed: a hidden ".<name>.tmp-XXXXXX" may stay behind, never read; removeStaleTemporaries
// clears them when a store opens.
// Plain blocking calls, safe on any thread for different paths.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace engine::safe_file {

enum class ReadStatus { Read, Missing, Failed };

// Reads the whole file into `out`. A file larger than `maxBytes` is Failed, and so is anything but a
// regular file (a folder, a FIFO or a device is never read from, so it cannot block the caller).
ReadStatus readAll(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                   std::string& error);

// Replaces `path` with `bytes`; the new file has exactly `mode`, whatever the umask.
bool replace(const std::filesystem::path& path, std::string_view bytes, mode_t mode, std::string& error);

// The system calls of replace(), in order; Write comes once per chunk of at most kWriteChunkBytes.
enum class Step { Create, Write, Sync, Close, Rename };
constexpr std::size_t kWriteChunkBytes = 64 * 1024;

// Fault injection for tests: called just before each step of every replace(). A non-zero result makes
// that step fail with this errno, as if the system had refused it; the hook may also end the process
// there. Process-wide and not synchronised: set it before any store writes, clear it with nullptr.
using FaultHook = std::function<int(Step)>;
void setFaultHook(FaultHook hook);

// Temporary files of replace(path) that a killed writer left behind and that are older than `minAge`
// (younger ones may belong to another process writing right now) are removed. Returns how many.
int removeStaleTemporaries(const std::filesystem::path& path, std::chrono::seconds minAge);

// Creates the missing folders of `directory`, each with exactly `mode`; existing ones are left as they are.
bool makeDirectories(const std::filesystem::path& directory, mode_t mode, std::string& error);

// More kept-aside copies than this means something else is wrong: moveAside gives up.
constexpr int kMaxAsideCopies = 1000;

// Renames `path` to "<path>.<tag>-<n>" with the first n from 1 that is free; never replaces a file.
// Returns the new path, or an empty path (and `error`) when the file could not be moved.
std::filesystem::path moveAside(const std::filesystem::path& path, std::string_view tag, std::string& error);

} // namespace engine::safe_file
