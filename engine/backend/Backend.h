#pragma once
// Backend: what the director drives each loop iteration — the window and its input, or nothing at all
// (headless). It turns platform events into InputEvents and application events, draws frames,
// paces the loop, and writes the screenshots that were asked for.
//
// Screenshots are PNG files of 1280 x 768 pixels (one design point a pixel), drawn by a software
// renderer on an off-screen surface whatever the backend, so a picture does not depend on the window.
//
// Main thread only. The director owns its backend.

#include "engine/backend/Screenshots.h"
#include "engine/base/Math.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Director;
class Renderer;

// The longest a frame waits for the pictures asked for before it, where frames must not depend on how
// fast the loader decodes (headless runs, recorded sessions). A slower picture arrives in a later frame.
inline constexpr std::chrono::seconds kPictureLoadWait{10};

// The platform layer under the director: window or headless.
class Backend {
public:
    // Draws the running scene with a renderer whose view is already set and whose output is cleared.
    using DrawScene = std::function<void(Renderer&)>;

    virtual ~Backend() = default;

    // Reads the platform's events since the last call: touches and keys go to director.queueInput,
    // going to the background or coming back to director.enterBackground / enterForeground, a quit
    // request to director.end(). Called every loop iteration, paused ones included.
    virtual void pollEvents(Director& director) = 0;
    // Whether frame `frame` is drawn (the window: always; headless: when a screenshot wants it).
    virtual bool wantsDraw(std::uint64_t frame) const = 0;
    // Draws frame `frame` into every target that wants it (the window, the screenshot surface),
    // calling drawScene once a target, then presents it and writes the screenshots of this frame.
    virtual void drawFrame(std::uint64_t frame, const DrawScene& drawScene) = 0;
    // Returns when the next frame is due: the window waits for 1/60 s since the previous frame;
    // headless returns at once unless it was asked to run in real time.
    virtual void waitForNextFrame() = 0;
    // Window pixels (origin top left) -> design points (origin bottom left); points in the bars map
    // outside the design area.
    virtual Vec2 windowToDesign(Vec2 windowPoint) const = 0;
    // The whole screen (true) or a window: what F11 switches in a window. Headless has no window and
    // only keeps the state, so the game's switch can be seen working; a backend with neither ignores it.
    virtual bool isFullscreen() const { return false; }
    virtual void setFullscreen(bool) {}

    // Asks for a PNG of frame `frame` at `path`; several paths for one frame are all written.
    void requestScreenshot(std::uint64_t frame, const std::string& path) {
        screenshots_.request(frame, path);
    }
    // Screenshots whose file could not be written, as "path: reason" lines; empty when all went well.
    const std::vector<std::string>& screenshotErrors() const { return screenshots_.errors(); }

protected:
    Screenshots screenshots_;
};

} // namespace engine
