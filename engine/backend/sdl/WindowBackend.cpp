#include "engine/backend/sdl/WindowBackend.h"

#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <cstring>

namespace engine {

namespace {

// Several keys may share one code, such as Escape and the Android back key, so the game cannot
// tell them apart. Unknown makes handle() drop the event.
KeyCode toKeyCode(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Back;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_b:
        return KeyCode::B;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Enter;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_LEFT:
        return KeyCode::Left;
    case SDLK_RIGHT:
        return KeyCode::Right;
    case SDLK_UP:
        return KeyCode::Up;
    case SDLK_DOWN:
        return KeyCode::Down;
    case SDLK_q:
        return KeyCode::Q;
    case SDLK_1:
    case SDLK_2:
    case SDLK_3:
    case SDLK_4:
    case SDLK_5:
    case SDLK_6: // the digits 1-6 follow one another in both lists
        // For SDLK_3 the offset is 2, which gives the code two after Digit1. Reordering the digits
        // in KeyCode would break this.
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) + (key - SDLK_1));
    default:
        return KeyCode::Unknown;
    }
}

// B and X reuse the keyboard's Back and B codes, while A and the directions have pad codes of
// their own, so the game can tell those from Enter and the arrow keys.
KeyCode toKeyCode(SDL_GameControllerButton button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return KeyCode::PadA;
    case SDL_CONTROLLER_BUTTON_B:
        return KeyCode::Back;
    case SDL_CONTROLLER_BUTTON_X:
        return KeyCode::B;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return KeyCode::PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return KeyCode::PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return KeyCode::PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return KeyCode::PadRight;
    default:
        return KeyCode::Unknown;
    }
}

InputEvent touchEvent(InputEvent::Type type, Vec2 location) {
    InputEvent event;
    event.type = type;
    event.location = location;
    return event;
}

bool isSet(const char* variable) {
    const char* value = SDL_getenv(variable);
    // A variable that is set but empty counts as not set.
    return value && *value;
}

// Unless a driver is asked for by name, SDL tries only the display systems whose variable is set, so
// that a missing display is an error here rather than the display libraries' complaints on stderr
// and a window on SDL's invisible fallback. False when there is nothing to try.
bool chooseDisplayDrivers() {
    if (isSet("SDL_VIDEODRIVER")) return true;
    std::string drivers;
    if (isSet("DISPLAY")) drivers = "x11";
    if (isSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) return false;
    // The hint has to be in place before the video subsystem starts. With both displays present it
    // reads "x11,wayland", and SDL tries them in that order.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    return true;
}

// SDL falls back to these when it finds no display; a window there is never seen (the program would
// sit without a window and without a word). They are fine when asked for by name (tests, CI).
bool isInvisibleDriverNotAskedFor() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) return false;
    // SDL_GetHint also sees the SDL_VIDEODRIVER environment variable, so a driver named there
    // counts as asked for.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return !asked || SDL_strcasecmp(asked, driver) != 0;
}

} // namespace

// Width and height stand or fall together: if one side is out of range both take their defaults,
// so a good width is never paired with a replaced height. The fullscreen choice is kept either
// way.
WindowPlacement WindowPlacement::checked() const {
    const auto usable = [](int side) { return side >= kMinimumSide && side <= kMaximumSide; };
    if (usable(width) && usable(height)) return *this;
    return {kDefaultWidth, kDefaultHeight, fullscreen};
}

std::unique_ptr<WindowBackend> WindowBackend::create(const std::string& title, const WindowPlacement& asked,
                                                     std::string& error) {
    const WindowPlacement placement = asked.checked();
    if (!chooseDisplayDrivers()) {
        error = kNoDisplay;
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || isInvisibleDriverNotAskedFor()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        error = kNoDisplay;
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          placement.width, placement.height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // No vsync: the pacer holds 60 frames a second whatever the display's refresh rate.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // Making the renderer may hide the window and show it again (SDL recreates it for the drawing
    // context): that is no trip to the background, so those events never reach the game.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    // Text arrives only while an edit box has asked for it (SDL_StartTextInput).
    SDL_StopTextInput();
    // Without it the game plays with mouse and keys alone; the controllers plugged in are announced
    // as SDL_CONTROLLERDEVICEADDED events.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    auto backend = std::unique_ptr<WindowBackend>(new WindowBackend(window, renderer));
    backend->setFullscreen(placement.fullscreen);
    return backend;
}

WindowBackend::WindowBackend(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(std::make_unique<Renderer>(renderer)), view_(kDesignSize, kDesignSize),
      pacer_(kFramePeriod) {
    // The size is read back from SDL because the window system may not grant exactly what was
    // asked.
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    // view_ starts with the design size as a placeholder for the window; this puts the real output
    // size in.
    updateView();
}

WindowPlacement WindowBackend::getPlacement() const {
    return {windowedWidth_, windowedHeight_, fullscreen_};
}

void WindowBackend::setFullscreen(bool fullscreen) {
    if (fullscreen == fullscreen_) return;
    // If SDL refuses the switch, fullscreen_ and the view stay as they were, so getPlacement()
    // goes on reporting the mode in use.
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    fullscreen_ = fullscreen;
    // Not every video driver gives the window its old size back by itself.
    if (!fullscreen) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    updateView();
}

// Returns true when the event belongs to the fullscreen shortcut, and handle() then passes nothing
// to the game. This covers releases and repeats too, so Alt+Enter does not also press Enter in the
// game.
bool WindowBackend::handleFullscreenKey(const SDL_Event& event) {
    const SDL_Keycode key = event.key.keysym.sym;
    const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    if (key != SDLK_F11 && !(alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) return false;
    // Only the first press toggles; otherwise holding the key would flip the mode with every
    // repeat.
    if (event.type == SDL_KEYDOWN && !event.key.repeat) setFullscreen(!fullscreen_);
    return true;
}

WindowBackend::~WindowBackend() {
    // Controllers are closed while their subsystem is still running.
    for (SDL_GameController* controller : controllers_)
        SDL_GameControllerClose(controller);
    // create() goes on when the controller subsystem fails to start, so it may not be there to
    // quit.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    renderer_.reset(); // the renderer goes before its window
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void WindowBackend::updateView() {
    int width = 0;
    int height = 0;
    // The renderer's output is measured in pixels, which on a HiDPI display are more than the
    // points SDL_GetWindowSize reports.
    SDL_GetRendererOutputSize(renderer_->getSdlRenderer(), &width, &height);
    view_.setWindowSize(Size(float(width), float(height)));
}

void WindowBackend::pollEvents(Director& director) {
    // With the flag set, input is read only after the pending pictures are decoded or the wait has
    // run out, so what a frame shows does not hang on decoding speed.
    if (waitForPictures_) director.getTextureCache().waitUntilIdle(kPictureLoadWait);
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(event, director);
}

Vec2 WindowBackend::mouseToDesign(int x, int y) const {
    // Mouse positions are in window points; the view is in output pixels (more of them on HiDPI).
    int pointsWide = 0;
    int pointsHigh = 0;
    SDL_GetWindowSize(window_, &pointsWide, &pointsHigh);
    const Size pixels = view_.getWindowSize();
    // A window 1280 points wide with 2560 output pixels gives a factor of 2, so x = 100 becomes
    // pixel 200. A zero size falls back to 1 rather than dividing by zero.
    const float sx = pointsWide > 0 ? pixels.width / float(pointsWide) : 1.0f;
    const float sy = pointsHigh > 0 ? pixels.height / float(pointsHigh) : 1.0f;
    return windowToDesign(Vec2(float(x) * sx, float(y) * sy));
}

void WindowBackend::handle(const SDL_Event& event, Director& director) {
    switch (event.type) {
    case SDL_QUIT:
        director.end();
        break;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event.window.event, director);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) break;
        // The left button acts as a single finger: mouseDown_ is true between its press and
        // release, and moves outside that span are not touches.
        mouseDown_ = true;
        director.queueInput(
            touchEvent(InputEvent::Type::TouchDown, mouseToDesign(event.button.x, event.button.y)));
        break;
    case SDL_MOUSEMOTION:
        if (!mouseDown_) break;
        director.queueInput(
            touchEvent(InputEvent::Type::TouchMove, mouseToDesign(event.motion.x, event.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        // A release whose press was not seen here is dropped, so a TouchUp always has a TouchDown
        // before it.
        if (event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
        mouseDown_ = false;
        director.queueInput(
            touchEvent(InputEvent::Type::TouchUp, mouseToDesign(event.button.x, event.button.y)));
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (handleFullscreenKey(event)) break;
        const KeyCode code = toKeyCode(event.key.keysym.sym);
        // Holding a key gives the game one KeyDown, not a stream of them.
        if (code == KeyCode::Unknown || event.key.repeat) break;
        InputEvent input;
        input.type = event.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
        input.key = code;
        director.queueInput(input);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        handleController(event, director);
        break;
    case SDL_TEXTINPUT: {
        InputEvent input;
        input.type = InputEvent::Type::Text;
        // SDL delivers typed text as UTF-8, possibly several bytes for one character, so it
        // travels as a string and not as a key code.
        input.text = event.text.text;
        director.queueInput(input);
        break;
    }
    default:
        break;
    }
}

void WindowBackend::handleController(const SDL_Event& event, Director& director) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // In this event `which` is a device index, the form SDL_GameControllerOpen takes. A
        // controller that fails to open is left out of the list.
        if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which))
            controllers_.push_back(controller);
        return;
    }
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) { // `which` is the instance id here
        for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
            // An instance id stays with a controller for as long as it is connected, while device
            // indexes shift as others come and go, so the match is made on the id.
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != event.cdevice.which) continue;
            SDL_GameControllerClose(*it);
            controllers_.erase(it);
            // The erase invalidates the iterator, so the loop must end here.
            return;
        }
        return;
    }
    // The controller it came from is not looked at: all open controllers drive the same game
    // input.
    const KeyCode code = toKeyCode(static_cast<SDL_GameControllerButton>(event.cbutton.button));
    if (code == KeyCode::Unknown) return;
    InputEvent input;
    input.type = event.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    input.key = code;
    director.queueInput(input);
}

void WindowBackend::handleWindowEvent(std::uint8_t windowEvent, Director& director) {
    switch (windowEvent) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The fullscreen size is the screen's; the window keeps the size it had to go back to.
        if (!fullscreen_) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
        updateView();
        break;
    // Only a window out of sight is in the background: one that merely lost the focus (the player
    // clicked another window) keeps running, drawing and playing sound.
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        director.enterBackground();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
        director.enterForeground();
        break;
    default:
        break;
    }
}

void WindowBackend::drawFrame(std::uint64_t frame, const DrawScene& drawScene) {
    // The view is set again for each frame, so a resize handled in pollEvents shows in the next
    // picture.
    renderer_->setView(view_.designToWindowTransform(), Rect(Vec2(), kDesignSize));
    renderer_->clear(Color4B(0, 0, 0, 255));
    drawScene(*renderer_);
    SDL_RenderPresent(renderer_->getSdlRenderer());
    // On a frame with a screenshot the scene is drawn a second time, by the off-screen renderer,
    // so drawScene must not advance the game. Without a request this returns at once.
    screenshots_.capture(frame, drawScene);
}

// Expects output pixels, as view_ holds them; raw mouse positions go through mouseToDesign first.
Vec2 WindowBackend::windowToDesign(Vec2 windowPoint) const {
    return view_.windowToDesign(windowPoint);
}

} // namespace engine
