#include "engine/assets/ImageLibrary.h"

#include "engine/platform/SharedLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine::image {

namespace {

struct Image {
    SharedLibrary library{"libSDL2_image-2.0.so.0", "JPEG pictures without pixel files and screenshots fail"};
    decltype(&IMG_Init) init;
    decltype(&IMG_Load_RW) loadRw;
    decltype(&IMG_SavePNG_RW) savePngRw;

    Image() {
        library.bind(init, "IMG_Init");
        library.bind(loadRw, "IMG_Load_RW");
        library.bind(savePngRw, "IMG_SavePNG_RW");
        library.reportIfUnusable();
        // SDL_image sets itself up lazily inside its load functions, which is not safe to race: it is
        // set up here, once, before any decode, and the decodes then run side by side (each has its own
        // decoder state; the flag word SDL_image rewrites on every load is only ever set to the same value).
        if (library.isUsable()) init(IMG_INIT_PNG | IMG_INIT_JPG);
    }
};

const Image* loadImage(std::string& error) {
    static const Image image;
    if (image.library.isUsable()) return &image;
    error = image.library.error();
    return nullptr;
}

} // namespace

SDL_Surface* load(SDL_RWops* source, std::string& error) {
    if (!source) return error = SDL_GetError(), nullptr;
    const Image* api = loadImage(error);
    if (!api) {
        SDL_RWclose(source);
        return nullptr;
    }
    SDL_Surface* surface = api->loadRw(source, 1);
    if (!surface) error = SDL_GetError();
    return surface;
}

bool savePng(SDL_Surface* surface, SDL_RWops* target, std::string& error) {
    const Image* api = loadImage(error);
    if (!api) return false;
    if (api->savePngRw(surface, target, 0) == 0) return true;
    error = SDL_GetError();
    return false;
}

} // namespace engine::image
