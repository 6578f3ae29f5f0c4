#pragma once
// What the frame benchmarks share: the "frame_%" counter, and the headless scene a match layer is
// measured in. Main thread only; one HeadlessMatchScene at a time (the director is the process's).

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>
#include <memory>

// Adds "frame_%": the time of one step as a percentage of the 1/60 s frame.
inline void reportShareOfFrame(benchmark::State& state) {
    // A rate counter divides by the elapsed time; inverted, it gives elapsed / (iterations * frame / 100).
    state.counters["frame_%"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * engine::kFrameInterval / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A fresh director with the headless backend, the built assets and the object sheets, running an
// empty scene for the layer under measure.
struct HeadlessMatchScene {
    engine::Director& director = engine::Director::getInstance();
    engine::RefPtr<engine::Scene> scene;

    HeadlessMatchScene() {
        director.resetForTests();
        director.setBackend(std::make_unique<engine::HeadlessBackend>());
        engine::FileUtils::getInstance().setAssetRoot(OREMARSH_BUILT_ASSETS);
        for (const char* sheet :
             {"drawable/plists/objs0.plist", "drawable/plists/objs1.plist", "drawable/plists/objs2.plist"})
            director.getSpriteFrameCache().addSpriteFramesWithFile(sheet);
        scene = engine::Scene::create();
        director.runWithScene(scene);
    }
    ~HeadlessMatchScene() {
        director.resetForTests();
        director.setBackend(nullptr);
    }
    HeadlessMatchScene(const HeadlessMatchScene&) = delete;
    HeadlessMatchScene& operator=(const HeadlessMatchScene&) = delete;
};
