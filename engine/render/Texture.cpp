/*
 * Wraps RGBA surfaces as pictures and uploads them to SDL when a renderer first asks. The
 * factories settle on one pixel format, so getPixel can read four bytes a pixel without checking
 * it. textureFor keeps a single GPU copy, tagged with its renderer's serial; a request from
 * another renderer replaces that copy.
 */
#include "engine/render/Texture.h"

#include "engine/assets/PixelFile.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <cstring>

namespace engine {

namespace {
// RGBA32 names the byte order R, G, B, A in memory on every platform.
constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_RGBA32;

// When it converts, the old surface is released even if the conversion fails, so callers must go
// on with the result alone, which may be null.
SDL_Surface* toRgba(SDL_Surface* surface) {
    if (surface->format->format == kPixelFormat) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, kPixelFormat, 0);
    releaseSurface(surface);
    return converted;
}
} // namespace

RefPtr<Texture> Texture::createWithSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = toRgba(surface);
    if (!rgba) return nullptr;
    return make<Texture>(rgba);
}

RefPtr<Texture> Texture::createWithPixels(int width, int height, const std::uint8_t* pixels) {
    if (width <= 0 || height <= 0 || !pixels) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kPixelFormat);
    if (!surface) return nullptr;
    const auto* source = pixels;
    auto* target = static_cast<std::uint8_t*>(surface->pixels);
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        // Row by row, since SDL may pad rows: at width 3 the source advances 12 bytes a row, the
        // target by its pitch.
        std::memcpy(target + std::size_t(y) * surface->pitch, source + std::size_t(y) * rowBytes, rowBytes);
    }
    return make<Texture>(surface);
}

RefPtr<Texture> Texture::createSolid(int width, int height, Color4B color) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kPixelFormat);
    if (!surface) return nullptr;
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, color.r, color.g, color.b, color.a));
    return make<Texture>(surface);
}

Texture::Texture(SDL_Surface* surface) : surface_(surface), width_(surface->w), height_(surface->h) {}

Texture::~Texture() {
    releaseGpuTexture();
    releaseSurface(surface_);
}

Color4B Texture::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B(0, 0, 0, 0);
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + std::size_t(y) * surface_->pitch;
    const std::uint8_t* p = row + std::size_t(x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

SDL_Texture* Texture::textureFor(Renderer& renderer) {
    // Compares serials because a new renderer could reuse a destroyed one's address, but not its
    // serial.
    if (gpu_ && gpuOwner_ == renderer.serial()) return gpu_;
    releaseGpuTexture();
    gpu_ = SDL_CreateTextureFromSurface(renderer.getSdlRenderer(), surface_);
    // gpu_ and gpuOwner_ are already cleared here, so the next call tries again.
    if (!gpu_) return nullptr;
    gpuOwner_ = renderer.serial();
    SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(gpu_, SDL_ScaleModeLinear);
    return gpu_;
}

void Texture::releaseGpuTexture() {
    // A renderer that is gone has already destroyed its textures with it.
    if (gpu_ && Renderer::isAlive(gpuOwner_)) SDL_DestroyTexture(gpu_);
    // Cleared even when the renderer is gone, or gpu_ would dangle.
    gpu_ = nullptr;
    gpuOwner_ = 0;
}

} // namespace engine
