#include "engine/backend/Screenshots.h"

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>

namespace engine {

Screenshots::Screenshots() = default;

Screenshots::~Screenshots() {
    renderer_.reset(); // before the surface it draws on
    if (surface_) SDL_FreeSurface(surface_);
}

void Screenshots::request(std::uint64_t frame, const std::string& path) {
    pending_.emplace(frame, path);
}

bool Screenshots::ensureSurface() {
    if (renderer_) return true;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, int(kDesignSize.width), int(kDesignSize.height), 32,
                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface_) return false;
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return false;
    }
    // The default view already maps the design area one point a pixel onto the surface.
    renderer_ = std::make_unique<Renderer>(sdl);
    return true;
}

void Screenshots::capture(std::uint64_t frame, const std::function<void(Renderer&)>& drawScene) {
    const auto [first, last] = pending_.equal_range(frame);
    if (first == last) return;
    const bool ready = ensureSurface();
    if (ready) {
        renderer_->clear(Color4B(0, 0, 0, 255));
        drawScene(*renderer_);
    }
    for (auto it = first; it != last; ++it) {
        if (ready && IMG_SavePNG(surface_, it->second.c_str()) == 0) continue;
        std::string error = it->second + ": " + (ready ? SDL_GetError() : "no off-screen surface");
        std::fprintf(stderr, "screenshot not written: %s\n", error.c_str());
        errors_.push_back(std::move(error));
    }
    pending_.erase(first, last);
}

} // namespace engine
