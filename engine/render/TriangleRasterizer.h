#pragma once
// TriangleRasterizer: draws textured triangles straight into 32-bit pixels, giving exactly the pixels
// SDL's software renderer gives for the same triangle (its vertex rounding, its top-left fill rule,
// its nearest texel, its integer colour modulation and straight-alpha blending), several times
// faster: one texel step and no division per pixel, one pixel format known up front.
//
// Exactness is the point: screenshots and headless pictures must not depend on which path drew a
// turned sprite. Whatever it cannot match exactly (coordinates large enough to overflow SDL's own
// 32-bit sums, formats other than four 8-bit channels) it refuses, and the caller lets SDL draw.
//
// Main thread only, like the Renderer that owns it.

#include "engine/base/Color.h"

#include <cstdint>

namespace engine {

// Four 8-bit channels in a 32-bit pixel, each at its bit shift.
struct PixelLayout {
    int rShift = 0, gShift = 8, bShift = 16, aShift = 24;
};

// A block of 32-bit pixels: rows top to bottom, `pitch` bytes apart.
struct PixelBlock {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0; // bytes
    PixelLayout layout;
};

// One corner of a triangle as the software renderer takes it: x, y in output pixels (y down), u, v
// as fractions of the texture's width and height.
struct TriangleCorner {
    float x = 0, y = 0;
    float u = 0, v = 0;
};

// The clip in force, in output pixels.
struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Draws the triangle `corners` of `texture` into `target`, modulated by `tint`, blended (straight
// alpha) or copied. False, with nothing drawn, when it cannot promise SDL's exact pixels.
bool rasterizeTriangle(const PixelBlock& texture, PixelBlock& target, const ClipRect& clip,
                       const TriangleCorner (&corners)[3], Color4B tint, bool blend);

} // namespace engine
