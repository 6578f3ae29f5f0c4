#pragma once
// Screenshots: the frames a PNG was asked for, and the off-screen software renderer that draws them.
//
// The surface (1280 x 768 RGBA) and its renderer are made on the first screenshot and kept for the
// rest of the run. A file that cannot be written whole is removed and recorded as an error ("<path>:
// <reason>"); the run goes on, and the program reports the errors when it ends.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

namespace engine {

class Renderer;

// Pending screenshot requests and the surface they are drawn on.
class Screenshots {
public:
    Screenshots();
    ~Screenshots();
    Screenshots(const Screenshots&) = delete;
    Screenshots& operator=(const Screenshots&) = delete;

    void request(std::uint64_t frame, const std::string& path);
    bool wanted(std::uint64_t frame) const { return pending_.count(frame) != 0; }
    // Draws the frame off-screen with `drawScene` and writes every PNG asked for `frame`; does
    // nothing when none was asked for.
    void capture(std::uint64_t frame, const std::function<void(Renderer&)>& drawScene);
    const std::vector<std::string>& errors() const { return errors_; }

private:
    bool ensureSurface();

    std::multimap<std::uint64_t, std::string> pending_; // frame -> path
    std::vector<std::string> errors_;
    SDL_Surface* surface_ = nullptr; // owned
    std::unique_ptr<Renderer> renderer_;
};

} // namespace engine
