/*
 * Saves finished pictures and text to disk, with one independent function per format. Each makes
 * the target folder first, then writes, then turns a failure status into an exception. The picture
 * stays the caller's: the writers read its Cairo surface and release nothing of it.
 */
#include "ImageFiles.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fstream>
#include <stdexcept>

namespace gfx {

namespace {

constexpr int kJpegQuality = 90; // 0..100; the backgrounds are soft gradients, 90 shows no banding

void makeParentFolder(const std::filesystem::path& file) {
    std::error_code error;
    // A folder that already exists counts as success, so repeated runs pass.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        throw std::runtime_error("cannot create the folder " + file.parent_path().string() + ": " +
                                 error.message());
    }
}

} // namespace

void writePng(const Image& image, const std::filesystem::path& file) {
    makeParentFolder(file);
    if (cairo_surface_write_to_png(image.surface(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void writeJpeg(const Image& image, const std::filesystem::path& file) {
    makeParentFolder(file);
    // The pixels are read directly below, so pending Cairo drawing must reach memory first.
    cairo_surface_flush(image.surface());
    // Cairo's ARGB32 is a native-endian 32-bit word, the same layout as SDL's ARGB8888.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(image.surface()), image.width(), image.height(), 32,
        cairo_image_surface_get_stride(image.surface()), SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        throw std::runtime_error("cannot wrap the picture for " + file.string() + ": " + SDL_GetError());
    }
    const int result = IMG_SaveJPG(surface, file.c_str(), kJpegQuality);
    // Frees the wrapper, not the pixels, which belong to the image. Doing it before the check
    // keeps the throw from leaking it.
    SDL_FreeSurface(surface);
    if (result != 0) {
        throw std::runtime_error("cannot write " + file.string() + ": " + IMG_GetError());
    }
}

void writeText(const std::string& text, const std::filesystem::path& file) {
    makeParentFolder(file);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // A failed open or write leaves the stream failed, so this one check covers both.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

} // namespace gfx
