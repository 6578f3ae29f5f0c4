#include "engine/scene/Layer.h"

#include "engine/platform/Director.h"

namespace engine {

Layer::Layer() {
    setContentSize(kDesignSize);
}

} // namespace engine
