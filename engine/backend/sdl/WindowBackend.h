#pragma once
// WindowBackend: a resizable SDL window showing the design area whole ("show all", bars where the
// aspect differs), drawn by the accelerated renderer when there is one, else by the software one.
//
// Input: the left mouse button is the touch (down, motion while down, up); Escape and the Android
// back key are KeyCode::Back, the arrows, space, B, Enter and Backspace their KeyCodes; text typed
// while SDL text input is on arrives as InputEvent::Type::Text. The window minimised or hidden sends
// the application to the background, restored, maximised or shown brings it back; a window that only
// loses the focus stays in the foreground (it keeps drawing and playing); closing the window
// ends the director. F11 and Alt+Enter switch between the window and the whole screen (the desktop's
// own resolution, no mode change); the game never sees those keys. Game controllers (SDL's
// game-controller API) are opened as they are plugged in: A is KeyCode::PadA, B is Back, X is B, the
// d-pad PadUp/PadDown/PadLeft/PadRight.
//
// Not here: audio (the audio module opens its own device). Main thread only.

#include "engine/backend/Backend.h"
#include "engine/backend/FramePacer.h"
#include "engine/render/View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct _SDL_GameController;
union SDL_Event;

namespace engine {

// Where the window stands: its size in window points while it is a window, and whether it fills the
// screen. The program keeps it between runs.
struct WindowPlacement {
    static constexpr int kMinimumSide = 320;  // points; smaller stored sizes are not taken
    static constexpr int kMaximumSide = 16384;
    static constexpr int kDefaultWidth = 1280, kDefaultHeight = 768; // one point per design point
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    bool fullscreen = false;

    // The placement with an unusable size replaced by the default one.
    WindowPlacement checked() const;
};

// The desktop backend.
class WindowBackend : public Backend {
public:
    // What create() says when SDL finds no display to put a window on.
    static constexpr const char* kNoDisplay = "no display: set DISPLAY or use --headless";

    // Initialises SDL video and opens the window where `placement` says; nullptr and a message in
    // `error` when SDL cannot.
    static std::unique_ptr<WindowBackend> create(const std::string& title, const WindowPlacement& placement,
                                                 std::string& error);
    static std::unique_ptr<WindowBackend> create(const std::string& title, std::string& error) {
        return create(title, WindowPlacement{}, error);
    }
    ~WindowBackend() override;

    void pollEvents(Director& director) override;
    bool wantsDraw(std::uint64_t) const override { return true; }
    void drawFrame(std::uint64_t frame, const DrawScene& drawScene) override;
    void waitForNextFrame() override { pacer_.wait(); }
    Vec2 windowToDesign(Vec2 windowPoint) const override;

    const View& getView() const { return view_; }
    // The window's size (the last windowed one while fullscreen) and state, to be kept for the next run.
    WindowPlacement getPlacement() const;
    bool isFullscreen() const override { return fullscreen_; }
    // When on, each frame first waits for the pictures asked for before it, as headless frames do, so
    // that a recorded session replays headless frame for frame. Off by default (no frame waits).
    void setWaitForPictures(bool wait) { waitForPictures_ = wait; }
    void setFullscreen(bool fullscreen) override;

private:
    WindowBackend(SDL_Window* window, SDL_Renderer* renderer);
    void handle(const SDL_Event& event, Director& director);
    void handleWindowEvent(std::uint8_t windowEvent, Director& director);
    // True when the key event was the fullscreen switch (F11, Alt+Enter), which the game never sees.
    bool handleFullscreenKey(const SDL_Event& event);
    void handleController(const SDL_Event& event, Director& director);
    Vec2 mouseToDesign(int x, int y) const;
    void updateView();

    SDL_Window* window_;                 // owned
    std::unique_ptr<Renderer> renderer_; // owns the SDL renderer
    View view_;
    FramePacer pacer_;
    bool mouseDown_ = false;
    std::vector<_SDL_GameController*> controllers_; // owned, open while plugged in
    bool fullscreen_ = false;
    bool waitForPictures_ = false;
    int windowedWidth_ = 0; // points; what the window returns to when it leaves the fullscreen
    int windowedHeight_ = 0;
};

} // namespace engine
