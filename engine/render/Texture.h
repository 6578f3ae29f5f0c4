#pragma once
// Texture: one decoded picture (RGBA pixels in an SDL surface) and the GPU copy made from it.
//
// The pixels are kept for the whole life of the texture; the SDL_Texture is made lazily by the first
// renderer that draws it and made again when another renderer draws it (the window renderer and the
// screenshot surface take turns on screenshot frames). Pixels are straight alpha, never premultiplied:
// the software renderer refuses custom blend modes.
//
// Not here: decoding files (the texture cache does that on its loader thread and wraps the surface
// here on the main thread), sub-rectangles (sprite frames).
//
// Threads: createWithSurface may run on any thread; everything else is main-thread only.

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/base/Ref.h"

#include <cstdint>

struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class Renderer;

// A picture that nodes draw, shared by counted pointers.
class Texture : public Ref {
public:
    // Takes ownership of `surface` (converted to RGBA if it is another format); nullptr when
    // `surface` is null or cannot be converted (the surface is freed either way).
    static RefPtr<Texture> createWithSurface(SDL_Surface* surface);
    // A copy of `pixels`: `width` x `height` RGBA bytes, rows top to bottom.
    static RefPtr<Texture> createWithPixels(int width, int height, const std::uint8_t* pixels);
    // One colour everywhere (handy for colour fills and tests).
    static RefPtr<Texture> createSolid(int width, int height, Color4B color);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // One texture pixel is one design point.
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    // The pixel at (x, y), origin top left; transparent black outside the picture.
    Color4B getPixel(int x, int y) const;

    // The decoded pixels (RGBA32, never changed after creation), for a renderer that draws into its
    // own surface without going through SDL.
    const SDL_Surface* getSurface() const { return surface_; }

    // Main thread. The SDL texture for `renderer`, made now if needed; nullptr if SDL refuses.
    SDL_Texture* textureFor(Renderer& renderer);

private:
    explicit Texture(SDL_Surface* surface);
    ~Texture() override;
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);
    void releaseGpuTexture();

    SDL_Surface* surface_ = nullptr; // owned (freed with releaseSurface: it may be a mapped pixel file), RGBA32
    SDL_Texture* gpu_ = nullptr;     // owned by the renderer with serial gpuOwner_
    std::uint64_t gpuOwner_ = 0;     // Renderer::serial() of gpu_'s renderer, 0 = none
    int width_ = 0;
    int height_ = 0;
};

} // namespace engine
