// Turned quads drawn straight into a screenshot surface must give exactly the pixels SDL's software
// renderer gives: each case is drawn both ways over the same patterned background and compared byte
// for byte.

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <SDL.h>
#include <cctype>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::AffineTransform;
using engine::Color4B;
using engine::Rect;

constexpr int kWidth = 320; // pixels of the test surface
constexpr int kHeight = 240;

// The case struct is used in two ways: table rows fill every field, while the empty reference
// picture at the end of the test names only two and leans on the defaults for the rest.
struct QuadCase {
    const char* name = "";
    float degrees = 0; // clockwise on screen
    float scale = 1;
    // Counted down from the top edge, so drawn() turns y over before it becomes a world position:
    // 5 becomes 240 - 5 = 235.
    float x = 0, y = 0; // where the quad's centre lands, output pixels
    Color4B tint{};
    bool flippedX = false;
    Rect source{}; // texture pixels; empty = the whole texture
    Rect clip{};   // world rectangle pushed as a clip; empty = none
};

// A case meant to miss the surface needs x or y at zero or below, as the test judges visibility by
// those signs alone. Names must stay distinct once their punctuation has become underscores.
const QuadCase kCases[] = {
    {"slightly turned, opaque", 7, 1, 160, 120, Color4B(255, 255, 255, 255), false, Rect(), Rect()},
    {"half turn of the clock, faded", 45, 1.5f, 150, 110, Color4B(255, 255, 255, 100), false, Rect(), Rect()},
    {"quarter turn copies as a rectangle", 90, 1, 160, 120, Color4B(255, 255, 255, 180), false, Rect(), Rect()},
    {"tinted and mirrored", 135, 0.8f, 170, 125, Color4B(200, 100, 50, 255), true, Rect(), Rect()},
    {"tinted and faded, upside down", 200, 1.2f, 140, 100, Color4B(90, 250, 10, 40), false, Rect(), Rect()},
    {"part of the texture", 333, 2.5f, 160, 120, Color4B(255, 255, 255, 230), false, Rect(8, 4, 20, 22), Rect()},
    {"hanging over the top left corner", 30, 2, 10, 5, Color4B(255, 255, 255, 255), false, Rect(), Rect()},
    {"hanging over the bottom right corner", 300, 2, 315, 236, Color4B(255, 255, 255, 128), true, Rect(), Rect()},
    {"cut by a clip", 20, 2, 160, 120, Color4B(255, 255, 255, 200), false, Rect(), Rect(130, 100, 41, 37)},
    {"tiny", 61, 0.1f, 100.3f, 50.7f, Color4B(255, 255, 255, 255), false, Rect(), Rect()},
    {"half-pixel corners", 12.5f, 1.03f, 160.5f, 119.5f, Color4B(255, 255, 255, 99), false, Rect(), Rect()},
    {"off the surface altogether", 45, 1, -400, 900, Color4B(255, 255, 255, 255), false, Rect(), Rect()},
};

// Every colour and alpha kind, from clear to opaque, changing from pixel to pixel.
std::vector<std::uint8_t> pattern(int width, int height, int seed) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
            // The casts keep the low eight bits, so the ramps wrap: x = 39 with seed 7 gives 280,
            // stored as 24.
            p[0] = std::uint8_t(x * 7 + seed);
            p[1] = std::uint8_t(y * 11 + seed * 3);
            p[2] = std::uint8_t((x ^ y) * 5);
            // Every fifth diagonal is fully clear. With seed 7, pixel (2, 3) sums to 5 and gets
            // alpha 0, while (1, 1) gets 13 + 7 = 20.
            p[3] = std::uint8_t((x + y) % 5 == 0 ? 0 : (x * y * 13 + seed) % 256);
        }
    }
    return pixels;
}

// Draws the case with a renderer that uses the rasterizer (direct) or leaves it all to SDL.
std::vector<std::uint8_t> drawn(const QuadCase& c, engine::Texture* texture, bool direct) {
    // RGBA32 means the bytes lie in memory as red, green, blue, alpha on any machine, the order
    // pattern() writes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    const std::vector<std::uint8_t> background = pattern(kWidth, kHeight, 1);
    for (int y = 0; y < kHeight; ++y) {
        // Copied row by row because the surface's pitch may be longer than the 1280 bytes of
        // pixels in a row.
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch, &background[std::size_t(y) * kWidth * 4],
                    std::size_t(kWidth) * 4);
    }
    {
        // The second argument is all that differs between the two ways of drawing; background,
        // clip, quad and transform are the same.
        engine::Renderer renderer(SDL_CreateSoftwareRenderer(surface), direct ? surface : nullptr);
        if (c.clip.size.width > 0) renderer.pushClip(c.clip);
        engine::TexturedQuad quad;
        quad.texture = texture;
        quad.source = c.source;
        const float w = c.source.size.width > 0 ? c.source.size.width : texture->getContentSize().width;
        const float h = c.source.size.height > 0 ? c.source.size.height : texture->getContentSize().height;
        // Centred on the origin, so the quad turns and scales about its middle and the translation
        // alone places it. The 20 by 22 source gives a rectangle from (-10, -11).
        quad.destination = Rect(-w / 2, -h / 2, w, h);
        quad.tint = c.tint;
        quad.flippedX = c.flippedX;
        // World y runs up; the renderer's view flips it onto the surface.
        const float turn = c.degrees * float(M_PI) / 180;
        // The scale is folded into both factors, so the matrix needs no separate scaling step: 45
        // degrees at 1.5 gives about 1.06 for each.
        const float cosine = std::cos(turn) * c.scale;
        const float sine = std::sin(turn) * c.scale;
        renderer.drawQuad(quad, AffineTransform{cosine, -sine, sine, cosine, c.x, float(kHeight) - c.y});
        SDL_RenderPresent(renderer.getSdlRenderer()); // runs whatever SDL still holds
        std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y) {
            // Only the visible pixels are taken, so padding at the end of a row can't make two
            // equal pictures differ.
            std::memcpy(&pixels[std::size_t(y) * kWidth * 4], static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                        std::size_t(kWidth) * 4);
        }
        SDL_FreeSurface(surface);
        return pixels;
    }
}

// Returns an empty string when the pictures match. Both must have the same size, since only the
// first one's length bounds the loop.
std::string firstDifference(const std::vector<std::uint8_t>& ours, const std::vector<std::uint8_t>& sdl) {
    for (std::size_t i = 0; i < ours.size(); i += 4) {
        if (std::memcmp(&ours[i], &sdl[i], 4) == 0) continue;
        // Byte offset 6420 is pixel 1605, which is column 5 of row 5.
        const std::size_t pixel = i / 4;
        return "first at (" + std::to_string(pixel % kWidth) + ", " + std::to_string(pixel / kWidth) + "): ours " +
               std::to_string(ours[i]) + "," + std::to_string(ours[i + 1]) + "," + std::to_string(ours[i + 2]) + "," +
               std::to_string(ours[i + 3]) + " SDL's " + std::to_string(sdl[i]) + "," + std::to_string(sdl[i + 1]) + "," +
               std::to_string(sdl[i + 2]) + "," + std::to_string(sdl[i + 3]);
    }
    return "";
}

class TriangleRasterizerTest : public ::testing::TestWithParam<QuadCase> {};

TEST_P(TriangleRasterizerTest, GivesSdlsOwnPixels) {
    // A different seed from the background's keeps the texture from repeating the colours it is
    // drawn over.
    const std::vector<std::uint8_t> texels = pattern(40, 30, 7);
    const auto texture = engine::Texture::createWithPixels(40, 30, texels.data());
    ASSERT_TRUE(texture);
    const std::vector<std::uint8_t> sdl = drawn(GetParam(), texture.get(), false);
    const std::vector<std::uint8_t> ours = drawn(GetParam(), texture.get(), true);
    EXPECT_EQ(firstDifference(ours, sdl), "");
    const bool onSurface = GetParam().x > 0 && GetParam().y > 0;
    // A fully clear quad leaves the bare background to compare with. Without this check, a case
    // where both ways drew nothing by mistake would still pass.
    EXPECT_EQ(sdl != drawn(QuadCase{.name = "nothing", .tint = Color4B(0, 0, 0, 0)}, texture.get(), false), onSurface)
        << "the case draws something exactly when it is on the surface";
}

INSTANTIATE_TEST_SUITE_P(Quads, TriangleRasterizerTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    // GoogleTest takes only letters, digits and underscores in these names, so "half-pixel
    // corners" becomes half_pixel_corners.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

} // namespace
