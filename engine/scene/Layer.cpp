/*
 * Starts a layer at the design size; children can be positioned against it.
 */
#include "engine/scene/Layer.h"

#include "engine/director/Director.h"

namespace engine {

Layer::Layer() {
    setContentSize(kDesignSize);
}

} // namespace engine
