/*
 * Gives every new scene the fixed design size, kDesignSize, as content size.
 */
#include "engine/scene/Scene.h"

#include "engine/director/Director.h"

namespace engine {

Scene::Scene() {
    setContentSize(kDesignSize);
}

} // namespace engine
