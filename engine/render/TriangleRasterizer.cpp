#include "engine/render/TriangleRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace engine {

namespace {

// Corners are kept in half pixels, so that pixel centres (x + 0.5) are whole numbers.
constexpr int kFixedBits = 1;
// Output pixels. Up to here every sum below fits the 32-bit integers SDL computes them in; past it
// SDL's sums could wrap, and a wrapped sum is not worth imitating.
constexpr float kLargestCoordinate = 4096;

struct FixedPoint {
    int x = 0, y = 0;
};

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
};

bool isEmpty(const IntRect& r) {
    return r.w <= 0 || r.h <= 0;
}

// Cuts `a` down to its overlap with `b`; an empty input empties it.
void intersect(IntRect& a, const IntRect& b) {
    if (isEmpty(a) || isEmpty(b)) {
        a.w = 0;
        a.h = 0;
        return;
    }
    const int x1 = std::min(a.x + a.w, b.x + b.w);
    const int y1 = std::min(a.y + a.h, b.y + b.h);
    a.x = std::max(a.x, b.x);
    a.y = std::max(a.y, b.y);
    a.w = x1 - a.x;
    a.h = y1 - a.y;
}

// (b - a) x (c - a): twice the signed area of a, b, c.
int cross(const FixedPoint& a, const FixedPoint& b, int cx, int cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// Whether the edge a -> b is a top or a left edge: pixel centres exactly on such an edge are drawn,
// on the others not, so that triangles sharing an edge never both draw a pixel.
bool isTopLeft(const FixedPoint& a, const FixedPoint& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// A quotient that steps by a constant numerator: value = whole + remainder / divisor, 0 <= remainder
// < divisor. Stepping it gives exactly the floor of each new numerator over the divisor.
// Within the coordinate limit every quotient and remainder (below 2 * divisor while stepping) fits 32
// bits, which keeps the inner loop's state in registers.
struct FloorStepper {
    std::int32_t whole = 0;
    std::int32_t remainder = 0;

    static FloorStepper of(std::int64_t numerator, std::int32_t divisor) {
        std::int64_t whole = numerator / divisor;
        std::int64_t remainder = numerator % divisor;
        if (remainder < 0) {
            remainder += divisor;
            --whole;
        }
        return {static_cast<std::int32_t>(whole), static_cast<std::int32_t>(remainder)};
    }
    void advance(const FloorStepper& step, std::int32_t divisor) {
        whole += step.whole;
        remainder += step.remainder;
        if (remainder >= divisor) {
            remainder -= divisor;
            ++whole;
        }
    }
};

struct Channels {
    std::uint32_t r, g, b, a;
};

Channels unpack(std::uint32_t pixel, const PixelLayout& layout) {
    return {(pixel >> layout.rShift) & 0xFFu, (pixel >> layout.gShift) & 0xFFu, (pixel >> layout.bShift) & 0xFFu,
            (pixel >> layout.aShift) & 0xFFu};
}

std::uint32_t pack(const Channels& c, const PixelLayout& layout) {
    return (c.r << layout.rShift) | (c.g << layout.gShift) | (c.b << layout.bShift) | (c.a << layout.aShift);
}

bool sameLayout(const PixelLayout& a, const PixelLayout& b) {
    return a.rShift == b.rShift && a.gShift == b.gShift && a.bShift == b.bShift && a.aShift == b.aShift;
}

// x * y / 255 for every pair of channel values, as SDL computes each modulation and blend step.
const std::uint8_t* scaleTable() {
    static const auto table = [] {
        auto t = std::make_unique<std::uint8_t[]>(256 * 256);
        for (std::uint32_t x = 0; x < 256; ++x) {
            for (std::uint32_t y = 0; y < 256; ++y)
                t[x * 256 + y] = static_cast<std::uint8_t>(x * y / 255);
        }
        return t;
    }();
    return table.get();
}

// A texel ready to be drawn: what it puts down, and how much of what is under it stays.
struct PreparedTexel {
    std::uint32_t drawn = 0; // premultiplied when blending, in the target's layout
    std::uint32_t keep = 0;  // 0..255: 255 - its alpha when blending, 0 otherwise
};

// What happens to one texel on its way to the target: integer modulation by the tint, then either a
// plain store or straight-alpha blending over what is there (the texel premultiplied first).
class PixelRule {
public:
    PixelRule(Color4B tint, bool blend, const PixelLayout& source, const PixelLayout& target)
        : tint_(tint), modulateColor_(tint.r != 255 || tint.g != 255 || tint.b != 255), modulateAlpha_(tint.a != 255),
          blend_(blend), source_(source), target_(target) {
        rawCopy_ = !blend && !modulateColor_ && !modulateAlpha_ && sameLayout(source, target);
    }

    PreparedTexel prepare(std::uint32_t texel) const {
        if (rawCopy_) return {texel, 0};
        Channels s = unpack(texel, source_);
        if (modulateColor_) s = {scaled(s.r, tint_.r), scaled(s.g, tint_.g), scaled(s.b, tint_.b), s.a};
        if (modulateAlpha_) s.a = scaled(s.a, tint_.a);
        if (!blend_) return {pack(s, target_), 0};
        // s * 255 / 255 = s, so an opaque texel comes out as it went in.
        return {pack({scaled(s.r, s.a), scaled(s.g, s.a), scaled(s.b, s.a), s.a}, target_), 255 - s.a};
    }

    // Every channel, alpha too, blends by the same rule, so the channels need no unpacking: channel i
    // of the result is channel i of the drawn texel plus what stays of channel i under it (no sum
    // passes 255, so no channel carries into the next).
    std::uint32_t blendOver(const PreparedTexel& texel, std::uint32_t under) const {
        const std::uint8_t* stays = scale_ + texel.keep * 256;
        return texel.drawn + (std::uint32_t{stays[under & 0xFF]} | std::uint32_t{stays[(under >> 8) & 0xFF]} << 8 |
                              std::uint32_t{stays[(under >> 16) & 0xFF]} << 16 | std::uint32_t{stays[under >> 24]} << 24);
    }

private:
    std::uint32_t scaled(std::uint32_t x, std::uint32_t y) const { return scale_[x * 256 + y]; }

    const std::uint8_t* scale_ = scaleTable();
    Color4B tint_;
    bool modulateColor_;
    bool modulateAlpha_;
    bool blend_;
    bool rawCopy_ = false;
    PixelLayout source_;
    PixelLayout target_;
};

// One edge function along a row: its step for one pixel right, and the bias of the fill rule.
struct Edge {
    int dx;
    int bias;
};

// Pixels first..last of a row (empty when first > last).
struct Span {
    int first;
    int last;
};

std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    const std::int64_t q = n / d;
    return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}

// The pixels x in [0, width) of a row where every edge function (value at x = weight + x * dx) plus
// its bias is >= 0: the same pixels a test of every one of them finds.
Span insideSpan(const Edge (&edges)[3], const int (&weights)[3], int width) {
    std::int64_t first = 0;
    std::int64_t last = width - 1;
    for (int i = 0; i < 3; ++i) {
        const std::int64_t start = std::int64_t{weights[i]} + edges[i].bias; // the sum at x = 0
        const int dx = edges[i].dx;
        if (dx > 0) {
            first = std::max(first, -floorDiv(start, dx)); // smallest x with start + x * dx >= 0
        } else if (dx < 0) {
            last = std::min(last, floorDiv(start, -dx)); // largest x with start + x * dx >= 0
        } else if (start < 0) {
            return {1, 0};
        }
    }
    if (first > last) return {1, 0};
    return {static_cast<int>(first), static_cast<int>(last)};
}

bool cornersUsable(const TriangleCorner (&corners)[3]) {
    for (const TriangleCorner& c : corners) {
        // Written so that NaN fails too.
        if (!(std::fabs(c.x) <= kLargestCoordinate && std::fabs(c.y) <= kLargestCoordinate)) return false;
        if (!(c.u >= 0 && c.u <= 1 && c.v >= 0 && c.v <= 1)) return false;
    }
    return true;
}

// The bounding box of the texel corners; its far edges are pulled in by one texel, because the
// interpolation below reaches them inclusive.
void pullInFarTexels(FixedPoint (&texels)[3]) {
    int minX = texels[0].x, maxX = texels[0].x, minY = texels[0].y, maxY = texels[0].y;
    for (const FixedPoint& t : texels) {
        minX = std::min(minX, t.x);
        maxX = std::max(maxX, t.x);
        minY = std::min(minY, t.y);
        maxY = std::max(maxY, t.y);
    }
    for (FixedPoint& t : texels) {
        if (maxX > minX && t.x == maxX) --t.x;
        if (maxY > minY && t.y == maxY) --t.y;
    }
}

} // namespace

bool rasterizeTriangle(const PixelBlock& texture, PixelBlock& target, const ClipRect& clip,
                       const TriangleCorner (&corners)[3], Color4B tint, bool blend) {
    if (!cornersUsable(corners)) return false;
    FixedPoint d[3];
    FixedPoint s[3];
    for (int i = 0; i < 3; ++i) {
        // Truncated towards zero, as the software renderer does.
        d[i] = {static_cast<int>(corners[i].x) << kFixedBits, static_cast<int>(corners[i].y) << kFixedBits};
        s[i] = {static_cast<int>(corners[i].u * static_cast<float>(texture.width)),
                static_cast<int>(corners[i].v * static_cast<float>(texture.height))};
    }
    int area = cross(d[0], d[1], d[2].x, d[2].y);
    if (area == 0) return true; // flat: nothing to draw

    pullInFarTexels(s);
    for (const FixedPoint& t : s) {
        if (t.x < 0 || t.y < 0 || t.x >= texture.width || t.y >= texture.height) return false;
    }

    IntRect box;
    {
        const int minX = std::min({d[0].x, d[1].x, d[2].x});
        const int minY = std::min({d[0].y, d[1].y, d[2].y});
        box = {minX >> kFixedBits, minY >> kFixedBits, (std::max({d[0].x, d[1].x, d[2].x}) - minX) >> kFixedBits,
               (std::max({d[0].y, d[1].y, d[2].y}) - minY) >> kFixedBits};
    }
    intersect(box, IntRect{0, 0, target.width, target.height});
    intersect(box, IntRect{clip.x, clip.y, clip.w, clip.h});
    if (isEmpty(box)) return true;

    const bool clockwise = area > 0;
    area = std::abs(area);
    const int sign = clockwise ? 1 : -1;
    // Steps of the three edge functions for one pixel right (dx) and one pixel down (dy).
    const int w0dx = sign * (d[1].y - d[2].y) * (1 << kFixedBits);
    const int w1dx = sign * (d[2].y - d[0].y) * (1 << kFixedBits);
    const int w2dx = sign * (d[0].y - d[1].y) * (1 << kFixedBits);
    const int w0dy = sign * (d[2].x - d[1].x) * (1 << kFixedBits);
    const int w1dy = sign * (d[0].x - d[2].x) * (1 << kFixedBits);
    const int w2dy = sign * (d[1].x - d[0].x) * (1 << kFixedBits);
    // Edge functions at the centre of the box's first pixel.
    const int centreX = (box.x << kFixedBits) + (1 << kFixedBits) / 2;
    const int centreY = (box.y << kFixedBits) + (1 << kFixedBits) / 2;
    int w0Row = sign * cross(d[1], d[2], centreX, centreY);
    int w1Row = sign * cross(d[2], d[0], centreX, centreY);
    int w2Row = sign * cross(d[0], d[1], centreX, centreY);
    const int bias0 = isTopLeft(d[1], d[2], clockwise) ? 0 : -1;
    const int bias1 = isTopLeft(d[2], d[0], clockwise) ? 0 : -1;
    const int bias2 = isTopLeft(d[0], d[1], clockwise) ? 0 : -1;

    // The texel is (w0 * s0 + w1 * s1 + w2 * s2) / area, kept as s2 * area + w0 * (s0 - s2) + w1 *
    // (s1 - s2); SDL keeps s2 * area in 32 bits, so a larger one is refused.
    const std::int64_t s2AreaX = std::int64_t{s[2].x} * area;
    const std::int64_t s2AreaY = std::int64_t{s[2].y} * area;
    if (s2AreaX > std::numeric_limits<int>::max() || s2AreaY > std::numeric_limits<int>::max()) return false;
    const std::int64_t ux0 = s[0].x - s[2].x, ux1 = s[1].x - s[2].x;
    const std::int64_t uy0 = s[0].y - s[2].y, uy1 = s[1].y - s[2].y;
    const FloorStepper texelXStep = FloorStepper::of(w0dx * ux0 + w1dx * ux1, area);
    const FloorStepper texelYStep = FloorStepper::of(w0dx * uy0 + w1dx * uy1, area);

    PixelRule rule(tint, blend, texture.layout, target.layout);
    PreparedTexel prepared;
    std::uint32_t preparedTexel = 0;
    bool havePrepared = false;
    const Edge edges[3] = {{w0dx, bias0}, {w1dx, bias1}, {w2dx, bias2}};
    std::uint8_t* row = target.pixels + std::ptrdiff_t(box.y) * target.pitch + std::ptrdiff_t(box.x) * 4;
    for (int y = 0; y < box.h; ++y, row += target.pitch) {
        const int rowWeights[3] = {w0Row, w1Row, w2Row};
        w0Row += w0dy;
        w1Row += w1dy;
        w2Row += w2dy;
        const Span span = insideSpan(edges, rowWeights, box.w);
        if (span.first > span.last) continue;
        // Inside, every weight is >= 0, so these floors are the truncations SDL does.
        const std::int64_t w0 = rowWeights[0] + std::int64_t{span.first} * w0dx;
        const std::int64_t w1 = rowWeights[1] + std::int64_t{span.first} * w1dx;
        FloorStepper texelX = FloorStepper::of(s2AreaX + w0 * ux0 + w1 * ux1, area);
        FloorStepper texelY = FloorStepper::of(s2AreaY + w0 * uy0 + w1 * uy1, area);
        for (int x = span.first; x <= span.last; ++x) {
            const std::uint8_t* from = texture.pixels + std::ptrdiff_t(texelY.whole) * texture.pitch +
                                       std::ptrdiff_t(texelX.whole) * 4;
            texelX.advance(texelXStep, area);
            texelY.advance(texelYStep, area);
            std::uint32_t texel = 0;
            std::memcpy(&texel, from, 4);
            // Runs of pixels often show one texel (a magnified or one-colour picture): it is prepared
            // once a run.
            if (!havePrepared || texel != preparedTexel) {
                prepared = rule.prepare(texel);
                preparedTexel = texel;
                havePrepared = true;
            }
            if (prepared.keep == 255) continue; // clear: what is there stays
            std::uint8_t* to = row + std::ptrdiff_t(x) * 4;
            std::uint32_t result = prepared.drawn;
            if (prepared.keep != 0) {
                std::uint32_t under = 0;
                std::memcpy(&under, to, 4);
                result = rule.blendOver(prepared, under);
            }
            std::memcpy(to, &result, 4);
        }
    }
    return true;
}

} // namespace engine
