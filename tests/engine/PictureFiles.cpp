/*
 * Makes PNG files out of colour functions and compares colours that come back from the screen. A
 * picture is filled in an SDL surface in memory, then saved by SDL_image. Failures to create or
 * save it come back as false.
 */
#include "tests/engine/PictureFiles.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdlib>
#include <fstream>

namespace testsupport {

bool writePng(const std::filesystem::path& path, int width, int height,
              const std::function<engine::Color4B(int x, int y)>& colourAt) {
    // RGBA32 names the byte order in memory, so bytes 0 to 3 are r, g, b, a on little- and
    // big-endian machines alike.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    for (int y = 0; y < height; ++y) {
        // Rows are found by pitch, which counts bytes and can be larger than width * 4.
        auto* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width; ++x) {
            const engine::Color4B c = colourAt(x, y);
            Uint8* p = row + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    // The result is kept so that the surface is freed whether or not saving worked.
    const bool written = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return written;
}

bool writeSolidPng(const std::filesystem::path& path, int width, int height, engine::Color4B colour) {
    return writePng(path, width, height, [colour](int, int) { return colour; });
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

::testing::AssertionResult looksLike(engine::Color4B actual, engine::Color4B expected, int tolerance) {
    auto close = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << "), expected ("
           << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b) << ")";
}

std::optional<Picture> PictureFixture::capturePicture() {
    const std::string path = (scratch_.path() / "frame.png").string();
    // A failed screenshot ends here, before an old or absent file could be read.
    if (!screenshot(path)) return std::nullopt;
    return readPicture(path);
}

} // namespace testsupport
