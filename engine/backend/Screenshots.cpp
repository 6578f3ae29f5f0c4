#include "engine/backend/Screenshots.h"

#include "engine/assets/ImageLibrary.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// An SDL stream appending to a string: the encoder cannot report a failed write, so the PNG is made
// in memory and the file written afterwards with every call checked.
size_t appendToString(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    static_cast<std::string*>(stream->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    return count;
}

bool encodePng(SDL_Surface* surface, std::string& png, std::string& error) {
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) return error = SDL_GetError(), false;
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->write = appendToString;
    stream->hidden.unknown.data1 = &png;
    const bool encoded = image::savePng(surface, stream, error);
    SDL_FreeRW(stream);
    return encoded;
}

// Writes `bytes` to `path` whole or not at all: a file left partial (disk full, size limit) is removed.
// Paths that are not regular files (/dev/full, a FIFO) are written to but never removed.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return error = std::strerror(errno), false;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    int failure = 0;
    while (!bytes.empty() && failure == 0) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (errno != EINTR) {
            failure = errno;
        }
    }
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0) return true;
    if (regular) ::unlink(path.c_str());
    error = std::strerror(failure);
    return false;
}

} // namespace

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
    renderer_ = std::make_unique<Renderer>(sdl, surface_);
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
    std::string png;
    std::string problem;
    if (!ready) {
        problem = "no off-screen surface";
    } else if (std::string why; !encodePng(surface_, png, why)) {
        problem = "cannot encode the picture: " + why;
    }
    for (auto it = first; it != last; ++it) {
        std::string error = problem;
        if (error.empty() && writeWholeFile(it->second, png, error)) continue;
        errors_.push_back(it->second + ": " + error);
    }
    pending_.erase(first, last);
}

} // namespace engine
