#pragma once
// Renderer: what nodes draw with — textured quads, filled convex polygons and clip rectangles,
// given in world (design) points, origin bottom left, y up.
//
// One Renderer wraps one SDL_Renderer: the window's, or a software renderer on an off-screen surface
// (screenshots, headless). The view transform maps world points to the output's pixels (y down); the
// window backend letterboxes through it, the off-screen surface uses the plain flip. Everything drawn
// is clipped to the view bounds (the design area), so nothing spills into the bars.
//
// A quad that is only moved, scaled or mirrored goes through SDL_RenderCopyEx, which the software
// renderer blits several times faster than triangles; a turned or skewed one goes through
// SDL_RenderGeometry as two triangles (sampled nearest-neighbour by the software renderer; there
// SDL_RenderCopyEx's rotation is slower still). A software renderer that draws on a surface we hold
// (screenshots, headless pictures) gets those triangles from TriangleRasterizer instead, written
// straight into the surface: the same pixels, several times faster. Rectangle fills that stay axis-aligned on screen are
// plain rectangle fills. Blending is straight alpha.
//
// Not here: text shaping (labels render text into a Texture), keeping objects alive (callers keep
// their textures for the call's length).
//
// Main thread only.

#include "engine/base/Color.h"
#include "engine/base/Math.h"

#include <cstdint>
#include <span>
#include <vector>

// SDL's own types, declared here so that SDL stays out of the engine's public headers.
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class Texture;

// One textured rectangle: a part of a texture stretched over a rectangle of a node's space.
struct TexturedQuad {
    Texture* texture = nullptr;
    Rect source;           // texture pixels, origin top left; an empty rect means the whole texture
    Rect destination;      // node points, y up: the source's top row lands on destination's maxY edge
    Color4B tint;          // multiplies the texture's colour; tint.a is the opacity
    bool flippedX = false; // mirrors the picture inside destination
};

// The drawing interface every node uses.
class Renderer {
public:
    // Takes ownership of `sdl` (destroyed with this object, and its SDL textures with it). The view
    // starts as one world point a pixel, y flipped, bounded by the output's size now. `target`, when
    // given, is the surface `sdl` is a software renderer of (kept alive by the caller for as long as
    // this object): turned quads are then drawn into it directly.
    explicit Renderer(SDL_Renderer* sdl, SDL_Surface* target = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // World -> output pixels, and the world rectangle that is visible (everything is clipped to it).
    void setView(const AffineTransform& worldToPixels, const Rect& worldBounds);
    const AffineTransform& getView() const { return worldToPixels_; }

    // Fills the whole output, bars included, and drops any clip left pushed.
    void clear(Color4B color);
    void drawQuad(const TexturedQuad& quad, const AffineTransform& nodeToWorld);
    // `points` in node space, a convex polygon in either winding; fewer than 3 points draw nothing.
    void fillPolygon(std::span<const Vec2> points, const AffineTransform& nodeToWorld, Color4B color);
    void fillRect(const Rect& rect, const AffineTransform& nodeToWorld, Color4B color);

    // Clips later drawing to `worldRect` intersected with the clip already in force; pop restores it.
    void pushClip(const Rect& worldRect);
    void popClip();

    SDL_Renderer* getSdlRenderer() const { return sdl_; }
    // A number no other renderer of this run has; textures use it to know whose GPU copy they hold.
    std::uint64_t serial() const { return serial_; }
    // Whether the renderer with this serial still exists (its SDL textures are still valid).
    // Main thread only, like everything here.
    static bool isAlive(std::uint64_t serial);

private:
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    PixelRect toPixels(const Rect& worldRect) const;
    void applyClip();
    bool copyAxisAligned(SDL_Texture* texture, const Rect& source, const TexturedQuad& quad,
                         const AffineTransform& m);
    void drawAsTriangles(SDL_Texture* texture, Size texSize, const Rect& source, const TexturedQuad& quad,
                         const AffineTransform& toPixels);
    // Draws scratchVertices_ as a fan of triangles around its first vertex.
    void drawFan(SDL_Texture* texture);
    // scratchVertices_ (one quad) rasterized into target_; false when SDL must draw it.
    bool drawQuadIntoTarget(SDL_Texture* texture, const Texture& picture, Color4B tint);

    SDL_Renderer* sdl_;           // owned
    SDL_Surface* target_;         // not owned; null unless it can be drawn into directly
    std::uint64_t serial_;
    AffineTransform worldToPixels_;
    PixelRect bounds_;
    std::vector<PixelRect> clips_; // innermost last, each already intersected with the one before
    bool clipEmpty_ = false;       // the clip in force lets nothing through
    // Kept between calls so that a typical frame allocates nothing here.
    std::vector<SDL_Vertex> scratchVertices_;
    std::vector<int> scratchIndices_;
};

} // namespace engine
