#include "engine/scene/Scene.h"

#include "engine/platform/Director.h"

namespace engine {

Scene::Scene() {
    setContentSize(kDesignSize);
}

} // namespace engine
