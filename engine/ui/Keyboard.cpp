/*
 * Keeps one program-wide open flag and passes its changes to a replaceable hook. open and close
 * both go through change, which drops repeated requests.
 */
#include "engine/ui/Keyboard.h"

#include <SDL.h>

namespace engine {

namespace {

void sdlTextInput(bool open) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (open)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

struct KeyboardState {
    Keyboard::Hook hook = sdlTextInput;
    bool open = false;
};

KeyboardState& state() {
    static KeyboardState instance;
    return instance;
}

} // namespace

void Keyboard::open() {
    change(true);
}

void Keyboard::close() {
    change(false);
}

bool Keyboard::isOpen() {
    return state().open;
}

Keyboard::Hook Keyboard::setHook(Hook hook) {
    Hook previous = std::move(state().hook);
    // Swapping hooks calls neither of them, even while the keyboard is open.
    state().hook = hook ? std::move(hook) : Hook(sdlTextInput);
    return previous;
}

void Keyboard::change(bool open) {
    KeyboardState& s = state();
    if (s.open == open) return;
    // Set before the hook runs, so a hook that asks isOpen sees the new state.
    s.open = open;
    s.hook(open);
}

} // namespace engine
