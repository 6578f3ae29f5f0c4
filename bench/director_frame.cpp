// Cost of one whole director frame (input, actions, updates, posted closures, physics, drawing) for a
// match-sized scene: 200 sprites running actions and 40 turned physics boxes. Measured without drawing
// (a headless frame) and drawn by the software renderer into a 1280 x 768 surface (a screenshot frame
// without the PNG), either with turned quads rasterized straight into the surface (as screenshots
// do) or all left to SDL's own software geometry, the two in one run. "frame_%" is the share of the
// 1/60 s frame budget one frame takes.

#include "bench/FrameBench.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "engine/backend/Backend.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace engine;

constexpr int kSprites = 200;
constexpr int kBoxes = 40;
constexpr Size kBoxSize{60, 40}; // design points

// Draws every frame into an off-screen software surface, as a screenshot frame does, minus the file.
class SurfaceBackend : public Backend {
public:
    SurfaceBackend(bool draw, bool direct) : draw_(draw) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, int(kDesignSize.width), int(kDesignSize.height), 32,
                                                  SDL_PIXELFORMAT_RGBA32);
        renderer_ = std::make_unique<Renderer>(SDL_CreateSoftwareRenderer(surface_), direct ? surface_ : nullptr);
    }
    ~SurfaceBackend() override {
        renderer_.reset();
        SDL_FreeSurface(surface_);
    }
    void pollEvents(Director&) override {}
    bool wantsDraw(std::uint64_t) const override { return draw_; }
    void drawFrame(std::uint64_t, const DrawScene& drawScene) override {
        renderer_->clear(Color4B(0, 0, 0, 255));
        drawScene(*renderer_);
    }
    void waitForNextFrame() override {}
    Vec2 windowToDesign(Vec2 p) const override { return p; }

private:
    bool draw_;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
};

RefPtr<Scene> matchLikeScene(Texture* picture) {
    auto scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(30, 60, 90, 255)));
    for (int i = 0; i < kSprites; ++i) {
        auto sprite = Sprite::createWithTexture(picture);
        sprite->setPosition(float(20 + (i % 20) * 62), float(40 + (i / 20) * 70));
        sprite->setRotation(float(i * 7 % 360));
        sprite->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(0.5f, {0, -20}), MoveBy::create(0.5f, {0, 20}),
                              Spawn::create({FadeTo::create(0.25f, 100), ScaleTo::create(0.25f, 1.5f)})})));
        scene->addChild(sprite);
    }
    for (int i = 0; i < kBoxes; ++i) {
        auto box = Node::create();
        box->setContentSize(kBoxSize);
        box->setAnchorPoint(Vec2(0.5f, 0.5f));
        box->setPosition(float(80 + (i % 8) * 150), float(100 + (i / 8) * 120));
        box->setRotation(float(i * 13 % 90));
        auto body = PhysicsBody::createBox(kBoxSize);
        body->setTag(100);
        box->setPhysicsBody(body);
        scene->addChild(box);
    }
    auto contacts = PhysicsContactListener::create();
    contacts->onContactBegin = [](PhysicsContact&) { return true; };
    scene->addEventListener(contacts);
    return scene;
}

enum class Drawing { None, Direct, SdlOnly };

void runFrames(benchmark::State& state, Drawing drawing) {
    Director& director = Director::getInstance();
    director.resetForTests();
    director.setBackend(std::make_unique<SurfaceBackend>(drawing != Drawing::None, drawing == Drawing::Direct));
    const RefPtr<Texture> picture = Texture::createSolid(48, 48, Color4B(220, 180, 40, 255));
    director.runWithScene(matchLikeScene(picture.get()));
    director.mainLoop(); // first frame: textures made, lists grown
    for (auto _ : state)
        director.mainLoop();
    reportShareOfFrame(state);
    director.resetForTests();
    director.setBackend(nullptr);
}

void frameWithoutDrawing(benchmark::State& state) {
    runFrames(state, Drawing::None);
}
BENCHMARK(frameWithoutDrawing);

void frameDrawnBySoftwareRenderer(benchmark::State& state) {
    runFrames(state, Drawing::Direct);
}
BENCHMARK(frameDrawnBySoftwareRenderer)->Unit(benchmark::kMillisecond);

void frameDrawnBySdlGeometryOnly(benchmark::State& state) {
    runFrames(state, Drawing::SdlOnly);
}
BENCHMARK(frameDrawnBySdlGeometryOnly)->Unit(benchmark::kMillisecond);

} // namespace
