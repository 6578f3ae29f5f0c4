#pragma once
// WindowBackend: a resizable SDL window showing the design area whole ("show all", bars where the
// aspect differs), drawn by the accelerated renderer when there is one, else by the software one.
//
// Input: the left mouse button is the touch (down, motion while down, up); Escape and the Android
// back key are KeyCode::Back, the arrows, space, B, Enter and Backspace their KeyCodes; text typed
// while SDL text input is on arrives as InputEvent::Type::Text. The window minimised or losing focus
// sends the application to the background, restored or focused brings it back; closing the window
// ends the director.
//
// Not here: audio (the audio module opens its own device). Main thread only.

#include "engine/backend/Backend.h"
#include "engine/backend/FramePacer.h"
#include "engine/render/View.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

// The desktop backend.
class WindowBackend : public Backend {
public:
    // What create() says when SDL finds no display to put a window on.
    static constexpr const char* kNoDisplay = "no display: set DISPLAY or use --headless";

    // Initialises SDL video and opens the window (1280 x 768 window points to start with); nullptr
    // and a message in `error` when SDL cannot.
    static std::unique_ptr<WindowBackend> create(const std::string& title, std::string& error);
    ~WindowBackend() override;

    void pollEvents(Director& director) override;
    bool wantsDraw(std::uint64_t) const override { return true; }
    void drawFrame(std::uint64_t frame, const DrawScene& drawScene) override;
    void waitForNextFrame() override { pacer_.wait(); }
    Vec2 windowToDesign(Vec2 windowPoint) const override;

    const View& getView() const { return view_; }

private:
    WindowBackend(SDL_Window* window, SDL_Renderer* renderer);
    void handle(const SDL_Event& event, Director& director);
    void handleWindowEvent(std::uint8_t windowEvent, Director& director);
    Vec2 mouseToDesign(int x, int y) const;
    void updateView();

    SDL_Window* window_;                 // owned
    std::unique_ptr<Renderer> renderer_; // owns the SDL renderer
    View view_;
    FramePacer pacer_;
    bool mouseDown_ = false;
};

} // namespace engine
