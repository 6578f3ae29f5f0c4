#pragma once
// ImageLibrary: the two calls the engine makes into SDL_image — decoding a picture that is neither PNG
// nor served by its pixel file (JPEG), and encoding a screenshot as PNG. SDL_image and the codecs it
// brings (TIFF, WebP, JPEG, ...) are opened by the first such call, which an ordinary start never makes.
// Without SDL_image both calls fail with the loader's reason, after one error line.
// Any thread: the library is opened and its decoders set up once, before any call runs.

#include <string>

struct SDL_RWops;
struct SDL_Surface;

namespace engine::image {

// IMG_Load_RW: the picture read from `source` (always closed), or null with `error` set.
SDL_Surface* load(SDL_RWops* source, std::string& error);

// IMG_SavePNG_RW: `surface` as PNG into `target` (left open); false with `error` set.
bool savePng(SDL_Surface* surface, SDL_RWops* target, std::string& error);

} // namespace engine::image
