#include "engine/assets/PixelFile.h"

#include "engine/platform/Diagnostics.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#include <string_view>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

namespace engine {

namespace {

constexpr std::array<char, 8> kMagic = {'O', 'R', 'P', 'I', 'X', 'E', 'L', '1'};
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 8 + 8;
constexpr std::uint32_t kLargestSide = 16384; // pixels; no picture of the game comes near

std::string pixelPathFor(const std::string& picturePath) {
    return picturePath + ".pixels";
}

std::optional<std::vector<char>> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0 || !in.seekg(0)) return std::nullopt;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    if (!in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
}

std::uint64_t fnv1a(const std::vector<char>& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

template <typename T> T readLittle(const char* at) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(static_cast<unsigned char>(at[i])) << (8 * i);
    return value;
}

template <typename T> void appendLittle(std::string& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t pictureSize = 0;
    std::uint64_t pictureHash = 0;
};

std::optional<Header> readHeader(std::ifstream& in) {
    char bytes[kHeaderBytes];
    if (!in.read(bytes, kHeaderBytes) || std::memcmp(bytes, kMagic.data(), kMagic.size()) != 0) return std::nullopt;
    Header h{readLittle<std::uint32_t>(bytes + 8), readLittle<std::uint32_t>(bytes + 12),
             readLittle<std::uint64_t>(bytes + 16), readLittle<std::uint64_t>(bytes + 24)};
    if (h.width == 0 || h.height == 0 || h.width > kLargestSide || h.height > kLargestSide) return std::nullopt;
    return h;
}

// An RGBA32 surface whose memory is not cleared first, for pixels about to be read over every byte of
// it: SDL's own constructor zero-fills, which took a fifth of start-up once decoding was gone.
SDL_Surface* surfaceToFill(int width, int height) {
    const int pitch = width * 4;
    void* pixels = SDL_SIMDAlloc(std::size_t(pitch) * std::size_t(height));
    if (!pixels) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        SDL_SIMDFree(pixels);
        return nullptr;
    }
    // Handed to the surface: SDL_FreeSurface frees it as memory of its own (SIMD-aligned, not borrowed).
    surface->flags = (surface->flags & ~Uint32{SDL_PREALLOC}) | SDL_SIMD_ALIGNED;
    return surface;
}

// The pixels of a pixel file that belongs to the picture at `picturePath` as it is now; null otherwise.
SDL_Surface* readPixelFile(const std::string& picturePath) {
    std::ifstream in(pixelPathFor(picturePath), std::ios::binary);
    if (!in) return nullptr;
    const std::optional<Header> header = readHeader(in);
    if (!header) return nullptr;
    const std::optional<std::vector<char>> picture = readWhole(picturePath);
    if (!picture || picture->size() != header->pictureSize || fnv1a(*picture) != header->pictureHash) return nullptr;
    SDL_Surface* surface = surfaceToFill(int(header->width), int(header->height));
    if (!surface) return nullptr;
    const std::size_t rowBytes = std::size_t(header->width) * 4;
    for (int y = 0; y < surface->h; ++y) {
        if (!in.read(static_cast<char*>(surface->pixels) + std::size_t(y) * surface->pitch, std::streamsize(rowBytes))) {
            SDL_FreeSurface(surface);
            return nullptr;
        }
    }
    if (in.peek() != std::char_traits<char>::eof()) { // longer than its header says: not ours
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

// SDL_image sets itself up lazily inside its load functions, which is not safe to race: it is set up
// once here, before any decode, and the decodes then run side by side (each has its own decoder
// state; the flag word SDL_image rewrites on every load is only ever set to the same value).
void setUpDecoders() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// PNG through libpng's own reader, which puts what is wrong with a damaged file into its message
// (SDL_image's use of libpng prints a nameless complaint on stderr instead).
SDL_Surface* decodePng(const std::string& bytes, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return error = image.message, nullptr;
    image.format = PNG_FORMAT_RGBA; // 8 bits a channel, straight alpha: SDL_PIXELFORMAT_RGBA32's layout
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                                          static_cast<int>(image.height), 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        png_image_free(&image);
        return error = SDL_GetError(), nullptr;
    }
    if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
        SDL_FreeSurface(surface);
        return error = image.message, nullptr;
    }
    return surface;
}

// Other formats through SDL_image, converted to RGBA.
SDL_Surface* decodeOther(const std::string& bytes, std::string& error) {
    setUpDecoders();
    SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!decoded) return error = IMG_GetError(), nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    return rgba;
}

} // namespace

SDL_Surface* decodePicture(const std::string& fullPath) {
    std::ifstream file(fullPath, std::ios::binary);
    if (!file) return nullptr; // missing: asked for again once it may have appeared, so no warning
    std::string bytes{std::istreambuf_iterator<char>(file), {}};
    std::string error;
    SDL_Surface* surface = bytes.compare(0, kPngSignature.size(), kPngSignature) == 0 ? decodePng(bytes, error)
                                                                                       : decodeOther(bytes, error);
    if (!surface) diagnostics::warning("picture not loaded: " + fullPath + ": " + error);
    return surface;
}

SDL_Surface* loadPicture(const std::string& fullPath) {
    if (SDL_Surface* stored = readPixelFile(fullPath)) return stored;
    return decodePicture(fullPath);
}

bool writePixelFile(const std::string& fullPath, std::string& error) {
    const std::optional<std::vector<char>> picture = readWhole(fullPath);
    SDL_Surface* surface = picture ? decodePicture(fullPath) : nullptr;
    if (!surface) {
        error = fullPath + ": not a picture that can be decoded";
        return false;
    }
    std::string bytes(kMagic.data(), kMagic.size());
    appendLittle(bytes, static_cast<std::uint32_t>(surface->w));
    appendLittle(bytes, static_cast<std::uint32_t>(surface->h));
    appendLittle(bytes, static_cast<std::uint64_t>(picture->size()));
    appendLittle(bytes, fnv1a(*picture));
    for (int y = 0; y < surface->h; ++y)
        bytes.append(static_cast<const char*>(surface->pixels) + std::size_t(y) * surface->pitch, std::size_t(surface->w) * 4);
    SDL_FreeSurface(surface);
    std::ofstream out(pixelPathFor(fullPath), std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush()) {
        error = pixelPathFor(fullPath) + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace engine
