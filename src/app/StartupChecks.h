#pragma once
// StartupChecks: the places the options name, looked at before the first frame, so that a wrong
// folder or an unwritable file stops the program with a message instead of a black screen or a run
// that saves nothing.
//
// Each check returns an error text naming the problem and how to mend it, or "" when all is well.
// Plain blocking file calls on the main thread, before the engine starts.

#include <filesystem>
#include <string>

namespace oremarsh {

// The asset folder holds the files the first screen cannot do without.
std::string checkAssetFolder(const std::filesystem::path& folder);

// The data folder is a folder (created 0700 with its missing parents) in which a file can be created.
std::string checkDataFolder(const std::filesystem::path& folder);

// `path` can be written (a file left as it was; a new one is removed again).
std::string checkWritableFile(const std::filesystem::path& path, const std::string& option);

} // namespace oremarsh
