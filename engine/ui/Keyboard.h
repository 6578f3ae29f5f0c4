#pragma once
// Keyboard: the "on-screen keyboard" of a phone, which on the desktop is the window's text input.
// A text widget opens it when it takes focus and closes it when it lets go; while it is open the
// window delivers typed text (SDL_StartTextInput / SDL_StopTextInput).
//
// The switch goes through a hook so that headless runs and tests see the calls without a video
// device. The default hook starts and stops SDL's text input, and only when SDL video is running.
//
// Main thread only.

#include <functional>

namespace engine {

// Opens and closes the desktop's text input for the focused text widget.
class Keyboard {
public:
    // Called with true to open, false to close, only when the state changes.
    using Hook = std::function<void(bool open)>;

    static void open();
    static void close();
    static bool isOpen();
    // Replaces the hook; an empty hook restores the default. Returns the previous hook.
    static Hook setHook(Hook hook);

private:
    static void change(bool open);
};

} // namespace engine
