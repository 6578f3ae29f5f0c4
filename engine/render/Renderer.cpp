/*
 * Maps node geometry through the view into output pixels and picks a cheap way to draw each shape.
 * A quad first tries the upright copy; otherwise it becomes four vertices that go straight into
 * the held surface or through SDL's geometry call. Clips are kept in pixels, and an empty one is
 * only noted in a flag, which the quad, polygon and rectangle methods must test themselves. Pixels
 * written by hand bypass SDL's command queue, so SDL is flushed around them to keep the drawing
 * order. The vertex and index buffers are refilled for each shape.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Texture.h"
#include "engine/render/TriangleRasterizer.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace engine {

namespace {
// Main thread only, like the renderers themselves.
std::uint64_t lastSerial = 0;
// Built on first use, so the set is ready even for a renderer created during static
// initialisation.
std::unordered_set<std::uint64_t>& liveSerials() {
    static std::unordered_set<std::uint64_t> serials;
    return serials;
}

SDL_Color toSdl(Color4B c) {
    return SDL_Color{c.r, c.g, c.b, c.a};
}

// Four 8-bit channels, alpha among them, in 32 bits: the only pixels drawn without SDL.
bool eightBitChannels(const SDL_PixelFormat& f) {
    // A channel's loss is 8 minus its bits, so zero loss means a full 8 bits.
    return f.BytesPerPixel == 4 && f.Amask != 0 && f.Rloss == 0 && f.Gloss == 0 && f.Bloss == 0 && f.Aloss == 0;
}

PixelBlock blockOf(const SDL_Surface& surface) {
    const SDL_PixelFormat& f = *surface.format;
    return PixelBlock{static_cast<std::uint8_t*>(surface.pixels), surface.w, surface.h, surface.pitch,
                      PixelLayout{f.Rshift, f.Gshift, f.Bshift, f.Ashift}};
}

// Whether SDL's software renderer would take the quad's two triangles (0, 1, 2) and (0, 2, 3) for
// an upright rectangle and copy it instead of filling triangles; its own test, in its own order.
bool sdlTakesForRectangle(const SDL_Vertex (&v)[4]) {
    // SDL's split of the quad, with each triangle's corners in its order, which decides ties. For
    // an upright quad (0,0), (10,0), (10,10), (0,10), a becomes corner 0 and b corner 2, the two
    // ends of the diagonal; the corners left over, 3 and 1, are both right-angled, so the answer
    // is true. Turned by 45 degrees, no coordinates match and it is false.
    const int current[3] = {0, 2, 3};
    const int previous[3] = {0, 1, 2};
    auto x = [&](int k) { return v[k].position.x; };
    auto y = [&](int k) { return v[k].position.y; };
    const int k0 = current[0], k1 = current[1], k2 = current[2];
    int a = 0;
    if (x(k0) <= x(k1) && y(k0) <= y(k1)) {
        a = x(k0) <= x(k2) && y(k0) <= y(k2) ? k0 : k2;
    } else {
        a = x(k1) <= x(k2) && y(k1) <= y(k2) ? k1 : k2;
    }
    int b = 0;
    if (x(k0) >= x(k1) && y(k0) >= y(k1)) {
        b = x(k0) >= x(k2) && y(k0) >= y(k2) ? k0 : k2;
    } else {
        b = x(k1) >= x(k2) && y(k1) >= y(k2) ? k1 : k2;
    }
    // The first corner that is neither a nor b. The right angle must sit there: it shares one
    // coordinate with a and the other with b.
    auto third = [&](const int (&k)[3]) { return k[0] != a && k[0] != b ? k[0] : k[1] != a && k[1] != b ? k[1] : k[2]; };
    auto rightAngled = [&](int c) { return (x(a) == x(c) && y(b) == y(c)) || (y(a) == y(c) && x(b) == x(c)); };
    return rightAngled(third(current)) && rightAngled(third(previous));
}
} // namespace

// A surface of another format, or one that needs locking, is dropped here, and SDL then draws
// every triangle. Serials start at 1, which leaves 0 free to mean no renderer.
Renderer::Renderer(SDL_Renderer* sdl, SDL_Surface* target)
    : sdl_(sdl), target_(target && eightBitChannels(*target->format) && !SDL_MUSTLOCK(target) ? target : nullptr),
      serial_(++lastSerial) {
    liveSerials().insert(serial_);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(sdl_, &width, &height);
    setView(AffineTransform{1, 0, 0, -1, 0, float(height)}, Rect(0, 0, float(width), float(height)));
}

Renderer::~Renderer() {
    // The serial goes first, since the next line destroys the SDL textures too: a Texture that
    // outlives this renderer then knows that its copy is already gone.
    liveSerials().erase(serial_);
    if (sdl_) SDL_DestroyRenderer(sdl_);
}

bool Renderer::isAlive(std::uint64_t serial) {
    return liveSerials().count(serial) != 0;
}

void Renderer::setView(const AffineTransform& worldToPixels, const Rect& worldBounds) {
    worldToPixels_ = worldToPixels;
    bounds_ = toPixels(worldBounds); // SDL itself keeps drawing inside the output
    // Pushed clips are in the old view's pixels and mean nothing in the new one. A later popClip()
    // for one of them finds the stack empty and does nothing.
    clips_.clear();
    applyClip();
}

// The bounding box of the four mapped corners: after a flip or a turn, any of them can be the
// lowest or the highest.
Renderer::PixelRect Renderer::toPixels(const Rect& worldRect) const {
    const Vec2 corners[] = {worldRect.origin, Vec2(worldRect.maxX(), worldRect.minY()),
                            Vec2(worldRect.minX(), worldRect.maxY()),
                            Vec2(worldRect.maxX(), worldRect.maxY())};
    Vec2 low = worldToPixels_.apply(corners[0]);
    Vec2 high = low;
    for (const Vec2& corner : corners) {
        const Vec2 p = worldToPixels_.apply(corner);
        low = Vec2(std::min(low.x, p.x), std::min(low.y, p.y));
        high = Vec2(std::max(high.x, p.x), std::max(high.y, p.y));
    }
    const int x0 = int(std::lround(low.x));
    const int y0 = int(std::lround(low.y));
    // Edges are rounded, not sizes, so that neighbours meet: edges at 10.4, 20.6 and 30.4 give 10
    // to 21 and 21 to 30, with no gap or overlap.
    return PixelRect{x0, y0, int(std::lround(high.x)) - x0, int(std::lround(high.y)) - y0};
}

void Renderer::applyClip() {
    const PixelRect& clip = clips_.empty() ? bounds_ : clips_.back();
    clipEmpty_ = clip.w <= 0 || clip.h <= 0;
    // SDL keeps its previous clip rectangle here, so until a clip with some area is set, only the
    // flag stops drawing.
    if (clipEmpty_) return;
    const SDL_Rect rect{clip.x, clip.y, clip.w, clip.h};
    SDL_RenderSetClipRect(sdl_, &rect);
}

void Renderer::clear(Color4B color) {
    clips_.clear();
    applyClip();
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(sdl_); // ignores the clip: the bars are cleared too
}

void Renderer::pushClip(const Rect& worldRect) {
    // May refer into clips_, and push_back can move its elements, so all four edges are worked out
    // before the push.
    const PixelRect& outer = clips_.empty() ? bounds_ : clips_.back();
    const PixelRect inner = toPixels(worldRect);
    const int x0 = std::max(outer.x, inner.x);
    const int y0 = std::max(outer.y, inner.y);
    const int x1 = std::min(outer.x + outer.w, inner.x + inner.w);
    const int y1 = std::min(outer.y + outer.h, inner.y + inner.h);
    // Clips from 0 to 100 and from 80 to 150 leave x 80, width 20. Clips that don't overlap would
    // give a negative size, held at 0 here. An empty clip is pushed as well, so that each push
    // still matches one pop.
    clips_.push_back(PixelRect{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)});
    applyClip();
}

void Renderer::popClip() {
    if (clips_.empty()) return; // an unbalanced pop is a caller's bug; keep drawing sane
    clips_.pop_back();
    applyClip();
}

void Renderer::drawQuad(const TexturedQuad& quad, const AffineTransform& nodeToWorld) {
    // Tested before textureFor(), so that a quad that cannot show never causes an upload.
    if (!quad.texture || clipEmpty_ || quad.tint.a == 0) return;
    SDL_Texture* texture = quad.texture->textureFor(*this);
    if (!texture) return;
    const Size texSize = quad.texture->getContentSize();
    const Rect source = quad.source.size == Size() ? Rect(Vec2(), texSize) : quad.source;
    const AffineTransform toPixels = worldToPixels_ * nodeToWorld;
    if (copyAxisAligned(texture, source, quad, toPixels)) return;
    drawAsTriangles(texture, texSize, source, quad, toPixels);
}

// Scale and mirroring only (no turn): SDL_RenderCopyEx, which the software renderer blits several
// times faster than two triangles. False for a turned or skewed quad.
bool Renderer::copyAxisAligned(SDL_Texture* texture, const Rect& source, const TexturedQuad& quad,
                               const AffineTransform& m) {
    constexpr float kTurnTolerance = 1e-5f; // relative: below this the corners are within 0.01 px
    // Relative to a and d, so the scale does not matter: at scale 1, a quad 1000 points wide is
    // off by at most 0.01 pixel. A quarter turn has a and d near 0 and fails. A scale of zero
    // passes and is dropped as flat below.
    if (std::fabs(m.b) > kTurnTolerance * std::fabs(m.a) ||
        std::fabs(m.c) > kTurnTolerance * std::fabs(m.d)) {
        return false;
    }
    const Rect& d = quad.destination;
    const Vec2 p0 = m.apply(d.origin);
    const Vec2 p1 = m.apply(Vec2(d.maxX(), d.maxY()));
    const SDL_FRect target{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x),
                           std::fabs(p1.y - p0.y)};
    if (target.w == 0 || target.h == 0) return true; // squashed flat: nothing to draw
    // SDL takes the source in whole texels, so a fractional source rectangle is rounded here; the
    // triangle path keeps the fractions.
    const SDL_Rect from{int(std::lround(source.minX())), int(std::lround(source.minY())),
                        int(std::lround(source.size.width)), int(std::lround(source.size.height))};
    // Unmirrored, node x runs right (a > 0) and node y runs up the screen, i.e. down the pixel rows
    // the other way (d < 0).
    int flip = SDL_FLIP_NONE;
    // Two mirrorings cancel out: a negative x scale with flippedX set shows the picture
    // unmirrored.
    if ((m.a < 0) != quad.flippedX) flip |= SDL_FLIP_HORIZONTAL;
    if (m.d > 0) flip |= SDL_FLIP_VERTICAL;

    // The modulation is state kept on the SDL texture, which other quads may share, so every copy
    // sets it afresh.
    SDL_SetTextureColorMod(texture, quad.tint.r, quad.tint.g, quad.tint.b);
    SDL_SetTextureAlphaMod(texture, quad.tint.a);
    SDL_RenderCopyExF(sdl_, texture, &from, &target, 0, nullptr, SDL_RendererFlip(flip));
    return true;
}

// Any other transform: two textured triangles.
void Renderer::drawAsTriangles(SDL_Texture* texture, Size texSize, const Rect& source,
                               const TexturedQuad& quad, const AffineTransform& toPixels) {
    float u0 = source.minX() / texSize.width;
    float u1 = source.maxX() / texSize.width;
    const float v0 = source.minY() / texSize.height; // top row of the source
    const float v1 = source.maxY() / texSize.height;
    // Coordinates run from 0 to 1: a source at x 32, 16 wide, in a texture 64 wide gives 0.5 and
    // 0.75. Only flippedX needs the swap; a mirroring transform moves the corners themselves.
    if (quad.flippedX) std::swap(u0, u1);

    const Rect& d = quad.destination;
    const SDL_Color color = toSdl(quad.tint);
    // Top left, top right, bottom right, bottom left on screen (node space is y up).
    const Vec2 corners[] = {Vec2(d.minX(), d.maxY()), Vec2(d.maxX(), d.maxY()), Vec2(d.maxX(), d.minY()),
                            Vec2(d.minX(), d.minY())};
    const SDL_FPoint uv[] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    scratchVertices_.clear();
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = toPixels.apply(corners[i]);
        scratchVertices_.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, color, uv[i]});
    }
    SDL_SetTextureColorMod(texture, 255, 255, 255); // the vertices carry the tint
    SDL_SetTextureAlphaMod(texture, 255);
    // A false return means that nothing was drawn, so the fan can draw the whole quad without
    // blending any pixel twice.
    if (target_ && drawQuadIntoTarget(texture, *quad.texture, quad.tint)) return;
    drawFan(texture);
}

bool Renderer::drawQuadIntoTarget(SDL_Texture* texture, const Texture& picture, Color4B tint) {
    // Relies on drawAsTriangles() having just stored exactly four vertices.
    const SDL_Vertex(&v)[4] = *reinterpret_cast<const SDL_Vertex(*)[4]>(scratchVertices_.data());
    // SDL would copy such a quad instead of filling triangles, so rasterized triangles could
    // differ from its pixels.
    if (sdlTakesForRectangle(v)) return false;
    float scaleX = 0;
    float scaleY = 0;
    SDL_RenderGetScale(sdl_, &scaleX, &scaleY);
    SDL_Rect viewport;
    SDL_RenderGetViewport(sdl_, &viewport);
    SDL_BlendMode blendMode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(texture, &blendMode);
    const SDL_Surface* pixels = picture.getSurface();
    // The rasterizer works in plain surface pixels and knows only storing and straight-alpha
    // blending. Any scale, viewport offset or other blend mode is left to SDL, before anything is
    // drawn.
    if (scaleX != 1 || scaleY != 1 || viewport.x != 0 || viewport.y != 0 || !eightBitChannels(*pixels->format) ||
        (blendMode != SDL_BLENDMODE_BLEND && blendMode != SDL_BLENDMODE_NONE)) {
        return false;
    }
    TriangleCorner corners[4];
    for (int i = 0; i < 4; ++i) {
        corners[i] = {v[i].position.x, v[i].position.y, v[i].tex_coord.x, v[i].tex_coord.y};
        // SDL draws nothing of a quad with any coordinate outside the texture.
        if (!(corners[i].u >= 0 && corners[i].u <= 1 && corners[i].v >= 0 && corners[i].v <= 1)) return true;
    }
    SDL_RenderFlush(sdl_); // what SDL still holds lands first
    const PixelBlock source = blockOf(*pixels);
    PixelBlock out = blockOf(*target_);
    const PixelRect& clip = clips_.empty() ? bounds_ : clips_.back();
    const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& t : triangles) {
        const TriangleCorner triangle[3] = {corners[t[0]], corners[t[1]], corners[t[2]]};
        // The rasterizer refuses before it writes a pixel, for example when a coordinate is beyond
        // 4096, so SDL can draw this one triangle in full.
        if (rasterizeTriangle(source, out, ClipRect{clip.x, clip.y, clip.w, clip.h}, triangle, tint,
                              blendMode == SDL_BLENDMODE_BLEND)) {
            continue;
        }
        const SDL_Vertex sdlTriangle[3] = {v[t[0]], v[t[1]], v[t[2]]};
        SDL_RenderGeometry(sdl_, texture, sdlTriangle, 3, nullptr, 0);
        // The next triangle may be written by hand, so this one must not wait in SDL's queue.
        SDL_RenderFlush(sdl_);
    }
    return true;
}

void Renderer::fillPolygon(std::span<const Vec2> points, const AffineTransform& nodeToWorld, Color4B color) {
    if (points.size() < 3 || clipEmpty_ || color.a == 0) return;
    const AffineTransform toPixels = worldToPixels_ * nodeToWorld;
    const SDL_Color sdlColor = toSdl(color);
    scratchVertices_.clear();
    for (const Vec2& point : points) {
        const Vec2 p = toPixels.apply(point);
        scratchVertices_.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, sdlColor, SDL_FPoint{0, 0}});
    }
    drawFan(nullptr);
}

void Renderer::fillRect(const Rect& rect, const AffineTransform& nodeToWorld, Color4B color) {
    const AffineTransform toPixels = worldToPixels_ * nodeToWorld;
    // Unlike the quad copy, this allows no tolerance: the slightest turn makes a polygon.
    // fillPolygon() applies the view itself, so it gets nodeToWorld, not the combined transform.
    if (toPixels.b != 0 || toPixels.c != 0) {
        const Vec2 corners[] = {rect.origin, Vec2(rect.maxX(), rect.minY()), Vec2(rect.maxX(), rect.maxY()),
                                Vec2(rect.minX(), rect.maxY())};
        fillPolygon(corners, nodeToWorld, color);
        return;
    }
    if (clipEmpty_ || color.a == 0) return;
    // Still axis-aligned on screen: a plain rectangle fill, far cheaper than two triangles.
    const Vec2 p0 = toPixels.apply(rect.origin);
    const Vec2 p1 = toPixels.apply(Vec2(rect.maxX(), rect.maxY()));
    // With the usual y flip, the origin maps to the bottom row, so the smaller coordinates are
    // picked afresh.
    const SDL_FRect target{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x),
                           std::fabs(p1.y - p0.y)};
    // An opaque colour replaces what is under it, so blending would be wasted work.
    SDL_SetRenderDrawBlendMode(sdl_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(sdl_, &target);
}

void Renderer::drawFan(SDL_Texture* texture) {
    const int count = int(scratchVertices_.size());
    scratchIndices_.clear();
    // A fan of n points has n - 2 triangles: five give (0, 1, 2), (0, 2, 3) and (0, 3, 4). It
    // covers the shape exactly only if the points are convex.
    for (int i = 1; i + 1 < count; ++i) {
        scratchIndices_.push_back(0);
        scratchIndices_.push_back(i);
        scratchIndices_.push_back(i + 1);
    }
    // fillRect() may have left blending off. This mode counts for untextured shapes; a textured
    // one uses its texture's own.
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(sdl_, texture, scratchVertices_.data(), count, scratchIndices_.data(),
                       int(scratchIndices_.size()));
}

} // namespace engine
