// Cost of the two per-frame engine passes that run on every frame of a match: advancing actions and
// testing physics contacts. The whole frame (with drawing) is measured elsewhere; these isolate the
// two passes so that a slowdown can be pinned on one of them. Times are per frame step.

#include "bench/FrameBench.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace engine;

constexpr int kMapObjects = 40;
constexpr int kDecorations = 200;

// A map-like scene: 40 turned boxes in a grid over the field, one of them a long laser that sweeps a
// degree a frame, plus 200 bodiless decorations; one contact listener counts the events.
struct ContactScene {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Node> laser;
    int events = 0;

    explicit ContactScene(bool withBodies) {
        for (int i = 0; i < kDecorations; ++i)
            scene->addChild(Node::create());
        if (!withBodies) return;
        auto listener = PhysicsContactListener::create();
        listener->onContactBegin = [this](PhysicsContact&) { return ++events, false; };
        listener->onContactSeparate = [this](PhysicsContact&) { ++events; };
        scene->addEventListener(listener);
        for (int i = 0; i < kMapObjects - 1; ++i) {
            addBox({100.0f + 140.0f * static_cast<float>(i % 8), 80.0f + 100.0f * static_cast<float>(i / 8)},
                   {40, 30}, static_cast<float>(i * 17 % 90), 100);
        }
        laser = addBox({924, 593}, {57, 1200}, 0, 200);
        laser->setAnchorPoint({0.5f, 0});
    }

    RefPtr<Node> addBox(Vec2 position, Size size, float rotation, int tag) {
        auto node = Node::create();
        node->setContentSize(size);
        node->setAnchorPoint({0.5f, 0.5f});
        node->setPosition(position);
        node->setRotation(rotation);
        auto body = PhysicsBody::createBox(size);
        body->setTag(tag);
        node->setPhysicsBody(body);
        scene->addChild(node);
        return node;
    }
};

void physicsStepWith40TurnedBoxes(benchmark::State& state) {
    ContactScene fixture(true);
    PhysicsWorld world;
    float angle = 90;
    for (auto _ : state) {
        angle = angle < -89 ? 90 : angle - 1;
        fixture.laser->setRotation(angle);
        world.step(*fixture.scene);
    }
    benchmark::DoNotOptimize(fixture.events);
    reportShareOfFrame(state);
}
BENCHMARK(physicsStepWith40TurnedBoxes);

void physicsStepWithoutBodies(benchmark::State& state) {
    ContactScene fixture(false);
    PhysicsWorld world;
    for (auto _ : state)
        world.step(*fixture.scene);
}
BENCHMARK(physicsStepWithoutBodies);

void actionsStepWith200Nodes(benchmark::State& state) {
    ActionManager manager;
    std::vector<RefPtr<Node>> nodes;
    for (int i = 0; i < kDecorations; ++i) {
        auto node = Node::create();
        manager.addAction(RepeatForever::create(Sequence::create(
                              {MoveBy::create(0.5f, {0, -20}), MoveBy::create(0.5f, {0, 20}),
                               Spawn::create({FadeTo::create(0.25f, 100), ScaleTo::create(0.25f, 1.5f)})})),
                          node.get());
        nodes.push_back(node);
    }
    for (auto _ : state)
        manager.update(kFrameInterval);
    reportShareOfFrame(state);
}
BENCHMARK(actionsStepWith200Nodes);

} // namespace
