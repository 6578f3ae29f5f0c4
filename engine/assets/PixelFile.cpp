#include "engine/assets/PixelFile.h"

#include "engine/assets/ImageLibrary.h"
#include "engine/platform/Diagnostics.h"

#include <SDL.h>
#include <png.h>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

constexpr std::array<char, 8> kMagic = {'O', 'R', 'P', 'I', 'X', 'E', 'L', '1'};
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 8 + 8;
constexpr std::uint32_t kLargestSide = 16384; // pixels; no picture of the game comes near

std::string pixelPathFor(const std::string& picturePath) {
    return picturePath + ".pixels";
}

// A whole file mapped into memory, private to this process: writes to it (none are made) would go to
// the process's own copies of the pages, never to the file. Unmapped when destroyed unless released.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) : MappedFile(path, {}) {}
    // Also reads the file's first head.size() bytes into `head` (fewer when it is shorter: see
    // headBytes) by a plain read, which leaves the mapped pages untouched: the kernel maps a page cache
    // folio (up to 2 MiB) whole into the process at its first touch.
    MappedFile(const std::string& path, std::span<char> head) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            const ssize_t read = head.empty() ? 0 : ::pread(fd, head.data(), head.size(), 0);
            headBytes_ = read > 0 ? std::size_t(read) : 0;
            void* address = ::mmap(nullptr, std::size_t(info.st_size), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
            if (address != MAP_FAILED) bytes_ = {static_cast<const char*>(address), std::size_t(info.st_size)};
        }
        ::close(fd); // the mapping keeps the file
    }
    ~MappedFile() {
        if (!bytes_.empty()) ::munmap(const_cast<char*>(bytes_.data()), bytes_.size());
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return bytes_; }
    std::size_t headBytes() const { return headBytes_; }
    // Leaves the mapping in place for the caller, who unmaps it.
    void release() { bytes_ = {}; }

private:
    std::string_view bytes_;
    std::size_t headBytes_ = 0;
};

std::uint64_t fnv1a(std::string_view bytes) {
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

std::optional<Header> readHeader(std::string_view bytes) {
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) return std::nullopt;
    const char* at = bytes.data();
    Header h{readLittle<std::uint32_t>(at + 8), readLittle<std::uint32_t>(at + 12), readLittle<std::uint64_t>(at + 16),
             readLittle<std::uint64_t>(at + 24)};
    if (h.width == 0 || h.height == 0 || h.width > kLargestSide || h.height > kLargestSide) return std::nullopt;
    return h;
}

// The mark in a surface's userdata of pixels that are a mapped pixel file (the file's mapping starts
// kHeaderBytes before them); releaseSurface unmaps them. No other surface of the engine sets userdata.
constexpr char kMappedPixels = 0;

std::size_t mappingBytes(const SDL_Surface& surface) {
    return kHeaderBytes + std::size_t(surface.pitch) * std::size_t(surface.h);
}

// The pixels of a pixel file that belongs to the picture at `picturePath` as it is now, in place in the
// mapped file: nothing is copied, and a page is read from the disk cache only when something first
// looks at it (a headless run draws nothing, so most never are). Null when there is no such file.
SDL_Surface* mapPixelFile(const std::string& picturePath) {
    std::array<char, kHeaderBytes> head{};
    MappedFile pixels(pixelPathFor(picturePath), head);
    const std::optional<Header> header = readHeader(std::string_view(head.data(), pixels.headBytes()));
    if (!header) return nullptr;
    const std::size_t rowBytes = std::size_t(header->width) * 4;
    if (pixels.bytes().size() != kHeaderBytes + rowBytes * header->height) return nullptr; // short or long: not ours
    const MappedFile picture(picturePath);
    if (picture.bytes().size() != header->pictureSize || fnv1a(picture.bytes()) != header->pictureHash) return nullptr;
    auto* start = const_cast<char*>(pixels.bytes().data() + kHeaderBytes);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(start, int(header->width), int(header->height), 32,
                                                              int(rowBytes), SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    pixels.release(); // now the surface's: unmapped by releaseSurface
    surface->userdata = const_cast<char*>(&kMappedPixels);
    return surface;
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
    SDL_Surface* decoded = image::load(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), error);
    if (!decoded) return nullptr;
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
    if (SDL_Surface* stored = mapPixelFile(fullPath)) return stored;
    return decodePicture(fullPath);
}

void releaseSurface(SDL_Surface* surface) {
    // SDL_PREALLOC: pixels SDL does not free itself.
    if (!surface || !(surface->flags & SDL_PREALLOC) || surface->userdata != &kMappedPixels) {
        SDL_FreeSurface(surface);
        return;
    }
    void* mapping = static_cast<char*>(surface->pixels) - kHeaderBytes;
    const std::size_t bytes = mappingBytes(*surface);
    SDL_FreeSurface(surface);
    ::munmap(mapping, bytes);
}

bool writePixelFile(const std::string& fullPath, std::string& error) {
    const MappedFile picture(fullPath);
    SDL_Surface* surface = picture.bytes().empty() ? nullptr : decodePicture(fullPath);
    if (!surface) {
        error = fullPath + ": not a picture that can be decoded";
        return false;
    }
    std::string bytes(kMagic.data(), kMagic.size());
    appendLittle(bytes, static_cast<std::uint32_t>(surface->w));
    appendLittle(bytes, static_cast<std::uint32_t>(surface->h));
    appendLittle(bytes, static_cast<std::uint64_t>(picture.bytes().size()));
    appendLittle(bytes, fnv1a(picture.bytes()));
    for (int y = 0; y < surface->h; ++y)
        bytes.append(static_cast<const char*>(surface->pixels) + std::size_t(y) * surface->pitch, std::size_t(surface->w) * 4);
    SDL_FreeSurface(surface);
    // Written beside and renamed over the old file: a running game may have the old one mapped, and
    // rewriting it in place would change (or, cut shorter, take away) the pages that game shows.
    const std::string target = pixelPathFor(fullPath), written = target + ".new";
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush()) {
        std::remove(written.c_str());
        error = target + ": cannot be written";
        return false;
    }
    out.close();
    if (std::rename(written.c_str(), target.c_str()) != 0) {
        std::remove(written.c_str());
        error = target + ": cannot be replaced";
        return false;
    }
    return true;
}

} // namespace engine
