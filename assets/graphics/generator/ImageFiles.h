// Writes generated pictures as PNG (cairo's writer: no time stamp or other varying chunk) and as
// JPEG (SDL_image's writer, fixed quality), so the same drawing always gives the same bytes.
// Failures throw std::runtime_error naming the file.
#pragma once

#include "Canvas.h"

#include <filesystem>
#include <string>

namespace gfx {

void writePng(const Image& image, const std::filesystem::path& file);
// The image must be opaque: JPEG keeps no alpha.
void writeJpeg(const Image& image, const std::filesystem::path& file);
void writeText(const std::string& text, const std::filesystem::path& file);

} // namespace gfx
