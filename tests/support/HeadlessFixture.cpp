/*
 * Drives the real director frame by frame for tests, with scripted input going in and pictures
 * coming out. Input helpers only build events and queue them on the director; nothing reacts until
 * step() runs the main loop. A capture goes through a PNG file: the backend is asked for the
 * coming frame, step() draws it, and the file is decoded into a Picture. setUp() must come first,
 * since the backend and the scene are installed there.
 */
#include "tests/support/HeadlessFixture.h"

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/director/Director.h"

#include <SDL.h>
#include <SDL_image.h>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace testsupport {

using engine::InputEvent;

engine::Color4B Picture::at(engine::Vec2 p) const {
    // Floor rather than a plain cast: -0.5 becomes -1 and is rejected below, where truncation
    // would give column 0.
    const int x = int(std::floor(p.x));
    // With a height of 768, a y of 0.5 gives row 767, the bottom one, and 767.5 gives row 0.
    const int y = height - 1 - int(std::floor(p.y)); // rows run top to bottom
    if (x < 0 || y < 0 || x >= width || y >= height) return engine::Color4B(0, 0, 0, 0);
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
}

std::optional<Picture> readPicture(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return std::nullopt;
    // RGBA32 puts the bytes in the order red, green, blue, alpha on any byte order, which the p[0]
    // to p[3] reads below rely on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return std::nullopt;
    Picture picture;
    picture.width = rgba->w;
    picture.height = rgba->h;
    picture.pixels.reserve(std::size_t(rgba->w) * std::size_t(rgba->h));
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are found by pitch, since SDL may pad a row beyond width times 4 bytes.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const std::uint8_t* p = row + std::size_t(x) * 4;
            picture.pixels.emplace_back(p[0], p[1], p[2], p[3]);
        }
    }
    SDL_FreeSurface(rgba);
    return picture;
}

void HeadlessHarness::setUp() {
    engine::Director& d = director();
    // Reset comes before the new backend and scene, so nothing from an earlier test carries over
    // into them.
    d.resetForTests();
    d.setBackend(std::make_unique<engine::HeadlessBackend>());
    scene_ = engine::Scene::create();
    d.runWithScene(scene_);
}

void HeadlessHarness::tearDown() {
    director().resetForTests();
    scene_.reset();
}

engine::Director& HeadlessHarness::director() {
    return engine::Director::getInstance();
}

engine::HeadlessBackend& HeadlessHarness::backend() {
    // The unchecked cast holds only while the backend installed by setUp() is the director's
    // current one.
    return static_cast<engine::HeadlessBackend&>(*director().getBackend());
}

void HeadlessHarness::step(int frames) {
    for (int i = 0; i < frames; ++i)
        director().mainLoop();
}

void HeadlessHarness::queue(InputEvent event) {
    director().queueInput(event);
}

namespace {
InputEvent touch(InputEvent::Type type, float x, float y) {
    InputEvent event;
    event.type = type;
    event.location = engine::Vec2(x, y);
    return event;
}
} // namespace

void HeadlessHarness::touchDown(float x, float y) {
    queue(touch(InputEvent::Type::TouchDown, x, y));
}
void HeadlessHarness::touchMove(float x, float y) {
    queue(touch(InputEvent::Type::TouchMove, x, y));
}
void HeadlessHarness::touchUp(float x, float y) {
    queue(touch(InputEvent::Type::TouchUp, x, y));
}

void HeadlessHarness::tap(float x, float y) {
    touchDown(x, y);
    touchUp(x, y);
}

void HeadlessHarness::back() {
    key(engine::KeyCode::Back);
}

void HeadlessHarness::key(engine::KeyCode code) {
    // One event serves for both halves: queue() takes it by value, so changing the type to KeyUp
    // leaves the queued KeyDown as it was.
    InputEvent event;
    event.key = code;
    event.type = InputEvent::Type::KeyDown;
    queue(event);
    event.type = InputEvent::Type::KeyUp;
    queue(event);
}

void HeadlessHarness::text(const std::string& utf8) {
    InputEvent event;
    event.type = InputEvent::Type::Text;
    event.text = utf8;
    queue(event);
}

bool HeadlessHarness::screenshot(const std::string& path) {
    const std::size_t errorsBefore = backend().screenshotErrors().size();
    // The request names the frame that the step() below runs; a grown error list afterwards means
    // the picture was not written.
    backend().requestScreenshot(director().getFrameCount() + 1, path);
    step();
    return backend().screenshotErrors().size() == errorsBefore;
}

std::optional<Picture> HeadlessHarness::capture() {
    static std::atomic<int> serial{0};
    // CTest runs tests as parallel processes: the process id keeps their pictures apart.
    const std::string path = ::testing::TempDir() + "headless-capture-" + std::to_string(getpid()) + "-" +
                             std::to_string(++serial) + ".png";
    if (!screenshot(path)) return std::nullopt;
    auto picture = readPicture(path);
    std::remove(path.c_str());
    return picture;
}

} // namespace testsupport
