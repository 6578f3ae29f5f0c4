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
#include "tests/support/HeadlessFixture.h"

namespace {

using Log = std::vector<std::string>;

class WindowBackendTest : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        auto window = engine::WindowBackend::create("test", error);
        ASSERT_TRUE(window) << error;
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
        keys->onKeyReleased = [this](engine::KeyCode code) { log_.push_back("key " + std::to_string(int(code))); };
        node->addEventListener(keys);
        scene().addChild(node);
        log_.clear();
    }
    void TearDown() override {
        HeadlessFixture::TearDown();
        director().setBackend(nullptr); // closes the window
    }

    static std::string point(engine::Vec2 p) {
        return std::to_string(int(std::lround(p.x))) + "," + std::to_string(int(std::lround(p.y)));
    }
    static void pushMouse(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
    }
    static void pushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    static void pushWindow(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        SDL_PushEvent(&event);
    }

    engine::WindowBackend* window_ = nullptr;
    Log log_;
};

TEST_F(WindowBackendTest, TheLeftButtonIsTheTouchInDesignPoints) {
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

class CountingApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }
    int backgrounds = 0;
    int foregrounds = 0;
};

TEST_F(WindowBackendTest, MinimisingAndRestoringReachTheDelegateAndQuitEnds) {
    CountingApplication application;
    director().setApplication(&application);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    step();
    EXPECT_TRUE(director().isInBackground());
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    step();
    EXPECT_EQ(application.backgrounds, 1);
    EXPECT_EQ(application.foregrounds, 1);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    step();
    EXPECT_TRUE(director().isEnding());
    director().setApplication(nullptr);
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
    SDL_strlcpy(text.text.text, "h\xc3\xa9", sizeof text.text.text);
    SDL_PushEvent(&text);
    pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
    step();
    EXPECT_EQ(sink.typed, "h\xc3\xa9<del>");
    sink.blur();
}

} // namespace
