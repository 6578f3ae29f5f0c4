// A proof print of every generated picture, each on a checkerboard with its name underneath, for
// a person to look at. Not part of the game's assets; written only when asked for.
#pragma once

#include "Atlas.h"

#include <filesystem>
#include <vector>

namespace gfx {

void writeContactSheet(const std::vector<const Atlas*>& atlases, const std::filesystem::path& file);

} // namespace gfx
