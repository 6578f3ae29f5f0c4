#pragma once
// LoadingScene: the logo on white while every texture and sprite sheet loads; when the last image has
// arrived it preloads the sounds, registers the sheets and hands over, exactly once, to the main scene
// (or to the developer tool the command line asked for).
// Main thread only.

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}

// The loading screen's layer.
class LoadingScene : public engine::Layer {
public:
    static engine::RefPtr<engine::Scene> createScene();

    LoadingScene();
    void update(float dt) override;

protected:
    ~LoadingScene() override = default;

private:
    void initialize();
    void loadTextures();
    void loadSound();

    bool loadingPending_ = false; // set when built, cleared at the hand-over
};
