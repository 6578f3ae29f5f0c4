#pragma once
// Layer: a full-screen group node (content size = the design area, anchor at the bottom left).
// It draws nothing itself. Main thread only.

#include "engine/scene/Node.h"

namespace engine {

// A screen-sized container.
class Layer : public Node {
public:
    static RefPtr<Layer> create() { return make<Layer>(); }
    Layer();

protected:
    ~Layer() override = default;
};

} // namespace engine
