// The window backend's translation of SDL events, on SDL's dummy video driver (no display needed).

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/backend/sdl/WindowBackend.h"
#include "engine/director/Director.h"
#include "engine/input/EventListener.h"
#include "engine/input/TextInputTarget.h"
#include "engine/platform/Application.h"
#include "engine/ui/EditBox.h"
#include "tests/support/HeadlessFixture.h"

namespace {

using Log = std::vector<std::string>;

// Feeds hand-made SDL events into the queue and checks what the window backend makes of them. The
// fixture installs a real backend in the director and puts a node with touch and key listeners
// into the scene; these write their callbacks as lines of text into log_, which tests compare
// whole, so order and unwanted extras count too. Pushing an event does nothing by itself: step()
// has to follow before the result is read. Other tests watch the application delegate, the focused
// text input or the director's input observers instead, and the placement test opens windows
// without the fixture.
class WindowBackendTest : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        // SDL reads the driver's name when its video part starts, so this has to come before
        // create().
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        auto window = engine::WindowBackend::create("test", error);
        ASSERT_TRUE(window) << error;
        // Taken before the move, which leaves window empty; the director keeps the backend from
        // then on.
        window_ = window.get();
        director().setBackend(std::move(window));

        auto node = engine::Node::create();
        auto touches = engine::TouchListener::create();
        touches->onTouchBegan = [this](const engine::Touch& t) {
            log_.push_back("down " + point(t.location));
            return true;
        };
        touches->onTouchMoved = [this](const engine::Touch& t) { log_.push_back("move " + point(t.location)); };
        touches->onTouchEnded = [this](const engine::Touch& t) { log_.push_back("up " + point(t.location)); };
        node->addEventListener(touches);
        auto keys = engine::KeyListener::create();
        // Only releases are logged, so a full press leaves one line and a lone SDL_KEYUP is enough
        // for a test.
        keys->onKeyReleased = [this](engine::KeyCode code) { log_.push_back("key " + std::to_string(int(code))); };
        node->addEventListener(keys);
        scene().addChild(node);
        log_.clear();
    }
    void TearDown() override {
        // The base teardown runs while the window is still installed; window_ must not be used
        // once the backend has been replaced.
        HeadlessFixture::TearDown();
        director().setBackend(nullptr); // closes the window
    }

    static std::string point(engine::Vec2 p) {
        // Rounded, not cut off, so a mapping that yields 67.9999 still reads 68.
        return std::to_string(int(std::lround(p.x))) + "," + std::to_string(int(std::lround(p.y)));
    }
    static void pushMouse(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        // Motion and button data are separate members of SDL's event union, so the type decides
        // which one is filled. Coordinates are window pixels from the top left.
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        // SDL copies the event into its queue, so the local may go out of scope before step()
        // handles it.
        SDL_PushEvent(&event);
    }
    static void pushKey(Uint32 type, SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
    }
    static void pressKey(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
        pushKey(SDL_KEYDOWN, key, modifiers);
        pushKey(SDL_KEYUP, key, modifiers);
    }
    static void pushWindow(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        SDL_PushEvent(&event);
    }

    // Not owned; valid from SetUp until TearDown replaces the backend.
    engine::WindowBackend* window_ = nullptr;
    Log log_;
};

TEST_F(WindowBackendTest, TheLeftButtonIsTheTouchInDesignPoints) {
    // The numbers below depend on this: at scale 1 only y is flipped against the design height of
    // 768, so window y 700 becomes 68.
    ASSERT_EQ(window_->getView().getScale(), 1.0f) << "the window starts at the design size";
    pushMouse(SDL_MOUSEMOTION, 5, 5); // no button down: not a touch
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 700);
    pushMouse(SDL_MOUSEMOTION, 200, 600);
    pushMouse(SDL_MOUSEBUTTONUP, 300, 500);
    step();
    EXPECT_EQ(log_, (Log{"down 100,68", "move 200,168", "up 300,268"}));
}

TEST_F(WindowBackendTest, EscapeAndAndroidBackAreBothBack) {
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_AC_BACK);
    pushKey(SDL_KEYUP, SDLK_F1); // not one of ours: dropped
    pushKey(SDL_KEYUP, SDLK_SPACE);
    step();
    EXPECT_EQ(log_, (Log{"key 6", "key 6", "key " + std::to_string(int(engine::KeyCode::Space))}));
}

// Counts the calls, so a test can tell one change of state from two.
class CountingApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }
    int backgrounds = 0;
    int foregrounds = 0;
};

// Only a window out of sight is in the background: one that loses the focus to another window (two
// games side by side, a click on the desktop) keeps running.
TEST_F(WindowBackendTest, MinimisedOrHiddenIsTheBackgroundAndLosingTheFocusIsNot) {
    struct Case {
        const char* name;
        std::vector<Uint8> events;
        bool background;
        int backgrounds, foregrounds;
    };
    const Case cases[] = {
        {"focus lost", {SDL_WINDOWEVENT_FOCUS_LOST}, false, 0, 0},
        {"focus lost and back", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, false, 0, 0},
        {"minimised", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST}, true, 1, 0},
        {"hidden", {SDL_WINDOWEVENT_HIDDEN}, true, 1, 0},
        {"minimised, focused again", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_GAINED}, true, 1, 0},
        {"minimised and restored",
         {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}, false, 1, 1},
        {"minimised and maximised", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MAXIMIZED}, false, 1, 1},
        {"hidden and shown", {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingApplication application;
        director().setApplication(&application);
        for (Uint8 event : c.events)
            pushWindow(event);
        step();
        EXPECT_EQ(director().isInBackground(), c.background);
        EXPECT_EQ(application.backgrounds, c.backgrounds);
        EXPECT_EQ(application.foregrounds, c.foregrounds);
        pushWindow(SDL_WINDOWEVENT_RESTORED); // the next case starts in the foreground
        step();
        director().setApplication(nullptr);
    }
}

TEST_F(WindowBackendTest, ClosingTheWindowEndsTheDirector) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    step();
    EXPECT_TRUE(director().isEnding());
}

// Receives typed text as a focused edit box would.
struct TextSink : engine::TextInputTarget {
    void insertText(std::string_view utf8) override { typed += utf8; }
    void deleteBackward() override { typed += "<del>"; }
    std::string typed;
};

TEST_F(WindowBackendTest, TypedTextGoesToTheFocusedInput) {
    TextSink sink;
    sink.focus();
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The text is "h" and a two-byte UTF-8 letter, which has to arrive unbroken. SDL_strlcpy cuts
    // at the array's size and ends it with a zero.
    SDL_strlcpy(text.text.text, "h\xc3\xa9", sizeof text.text.text);
    SDL_PushEvent(&text);
    // Backspace comes as a key press, not as text, and must reach the input as deleteBackward().
    pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
    step();
    EXPECT_EQ(sink.typed, "h\xc3\xa9<del>");
    sink.blur();
}

// "rook2" typed at once after a click on a field came out as "ook2": the field took the keyboard on the
// button's release, and SDL makes text from a key only while its text input is on, at the moment it
// reads the key. A first key read with the release (typed at once after the click) or while the button
// is still down was lost. Here the keys come as SDL's keyboard makes them: text only while SDL's text
// input is on. The press and the release come in frames of their own (a click within one frame, press,
// release and key together, is quicker than a hand).
TEST_F(WindowBackendTest, AKeyTypedAtOnceAfterAClickLandsInTheClickedField) {
    const auto typeOnKeyboard = [](const char* text) {
        if (!SDL_IsTextInputActive()) return;
        SDL_Event typed{};
        typed.type = SDL_TEXTINPUT;
        SDL_strlcpy(typed.text.text, text, sizeof typed.text.text);
        SDL_PushEvent(&typed);
    };
    struct Case {
        const char* name;
        bool keyBeforeTheRelease; // else read with the release
    };
    for (const Case c : {Case{"while the button is down", true}, Case{"with the release", false}}) {
        SCOPED_TRACE(c.name);
        auto box = engine::EditBox::create(engine::Size(400, 80));
        box->setAnchorPoint({0, 0});
        box->setPosition(400, 300); // design points; the window shows the design area one to one
        scene().addChild(box);
        ASSERT_FALSE(SDL_IsTextInputActive()) << "no field has the keyboard yet";

        pushMouse(SDL_MOUSEBUTTONDOWN, 600, 428);
        step();
        if (c.keyBeforeTheRelease) typeOnKeyboard("r");
        pushMouse(SDL_MOUSEBUTTONUP, 600, 428);
        if (!c.keyBeforeTheRelease) typeOnKeyboard("r");
        step();
        for (const char* key : {"o", "o", "k", "2"})
            typeOnKeyboard(key);
        step();
        EXPECT_EQ(box->getText(), "rook2");
        box->closeKeyboard();
        box->removeFromParent();
    }
}

// F11 and Alt+Enter switch the whole screen on and off; the game sees neither, but Enter alone.
TEST_F(WindowBackendTest, FElevenAndAltEnterSwitchTheFullscreenAndTheGameNeverSeesThem) {
    SDL_DisplayMode screen{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &screen), 0) << SDL_GetError();
    const engine::Size screenSize(float(screen.w), float(screen.h));
    const engine::Size windowSize = window_->getView().getWindowSize();

    pressKey(SDLK_F11);
    step();
    EXPECT_TRUE(window_->isFullscreen());
    EXPECT_EQ(window_->getView().getWindowSize(), screenSize) << "the view follows the screen";
    pressKey(SDLK_RETURN, KMOD_LALT);
    step();
    EXPECT_FALSE(window_->isFullscreen());
    EXPECT_EQ(window_->getView().getWindowSize(), windowSize);
    pressKey(SDLK_KP_ENTER, KMOD_RALT);
    step();
    EXPECT_TRUE(window_->isFullscreen());
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log_.empty()) << log_.front();

    pressKey(SDLK_RETURN);
    step();
    EXPECT_TRUE(window_->isFullscreen());
    EXPECT_EQ(log_, (Log{"key " + std::to_string(int(engine::KeyCode::Enter))}));
}

TEST(WindowPlacementTest, TheWindowOpensWhereTheLastRunLeftItAndReportsItBack) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    struct Case {
        engine::WindowPlacement stored;
        engine::WindowPlacement opened;
    };
    // One side out of range drops both: 900 x 100000 opens at 1280 x 768, not 900 x 768, yet the
    // full-screen flag is kept.
    const Case cases[] = {
        {{900, 600, false}, {900, 600, false}},
        {{900, 600, true}, {900, 600, true}}, // the size it goes back to stays the windowed one
        {{-5, 600, false}, {1280, 768, false}},
        {{900, 100000, true}, {1280, 768, true}},
        {{100, 100, false}, {1280, 768, false}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto window = engine::WindowBackend::create("test", c.stored, error);
        ASSERT_TRUE(window) << error;
        const engine::WindowPlacement placement = window->getPlacement();
        EXPECT_EQ(placement.width, c.opened.width);
        EXPECT_EQ(placement.height, c.opened.height);
        EXPECT_EQ(placement.fullscreen, c.opened.fullscreen);
        window->setFullscreen(!c.opened.fullscreen);
        EXPECT_EQ(window->getPlacement().fullscreen, !c.opened.fullscreen);
        EXPECT_EQ(window->getPlacement().width, c.opened.width);
    }
}

// What a recording hears: the window's own events, with the frame that handles them.
TEST_F(WindowBackendTest, ObserversHearTheWindowsEventsWithTheirFrame) {
    Log heard;
    director().setInputObservers(
        [&](std::uint64_t frame, const engine::InputEvent& event) {
            heard.push_back(std::to_string(frame) + " " + std::to_string(int(event.type)) + " " + point(event.location) +
                            " " + std::to_string(int(event.key)) + " " + event.text);
        },
        [&](std::uint64_t frame, bool background) {
            heard.push_back(std::to_string(frame) + (background ? " background" : " foreground"));
        });
    step(); // frame 1
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 700);
    pushKey(SDL_KEYDOWN, SDLK_SPACE);
    pushKey(SDL_KEYDOWN, SDLK_F11); // the window's own switch: never recorded
    pushKey(SDL_KEYUP, SDLK_F11);
    step(); // frame 2
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_HIDDEN); // already in the background: no change
    step(); // frame 3
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "a", sizeof text.text.text);
    SDL_PushEvent(&text);
    step(); // frame 4
    director().setInputObservers(nullptr, nullptr);
    const auto type = [](engine::InputEvent::Type t) { return std::to_string(int(t)); };
    const std::string space = std::to_string(int(engine::KeyCode::Space)), none = std::to_string(int(engine::KeyCode::Unknown));
    EXPECT_EQ(heard, (Log{"2 " + type(engine::InputEvent::Type::TouchDown) + " 100,68 " + none + " ",
                          "2 " + type(engine::InputEvent::Type::KeyDown) + " 0,0 " + space + " ", "3 background",
                          "4 foreground", "4 " + type(engine::InputEvent::Type::Text) + " 0,0 " + none + " a"}));
}

// A controller plugged in (SDL's virtual one, mapped as a game controller) plays through keys: A,
// the d-pad, B as the back key, X as B; its other buttons say nothing.
TEST_F(WindowBackendTest, AGameControllersButtonsArriveAsKeys) {
    // SDL drops controller presses while none of its windows has the keyboard focus, and the dummy
    // driver's window never gets it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The last argument asks for no hats, so the d-pad is made of buttons like the rest.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    step(); // the backend opens the controller it is told of
    // Unknown marks a button that must leave no line.
    const std::pair<SDL_GameControllerButton, engine::KeyCode> presses[] = {
        {SDL_CONTROLLER_BUTTON_A, engine::KeyCode::PadA},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, engine::KeyCode::PadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, engine::KeyCode::PadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, engine::KeyCode::PadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, engine::KeyCode::PadRight},
        {SDL_CONTROLLER_BUTTON_B, engine::KeyCode::Back},
        {SDL_CONTROLLER_BUTTON_X, engine::KeyCode::B},
        {SDL_CONTROLLER_BUTTON_Y, engine::KeyCode::Unknown},
    };
    Log expected;
    for (const auto& [button, code] : presses) {
        SDL_JoystickSetVirtualButton(stick, button, SDL_PRESSED);
        // The virtual button only holds a state that SDL reads when it updates, so without a step
        // between them press and release would cancel out.
        step();
        SDL_JoystickSetVirtualButton(stick, button, SDL_RELEASED);
        step();
        if (code != engine::KeyCode::Unknown) expected.push_back("key " + std::to_string(int(code)));
    }
    EXPECT_EQ(log_, expected);
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
    step(); // the backend lets its controller go
    // Hints last for the whole process, so this one is cleared for the tests that follow.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
}

} // namespace
