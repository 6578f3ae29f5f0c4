#pragma once
// LayerColor: a layer that fills its content box with one colour; the node's colour and opacity are
// the fill (opacity 0 draws nothing). Main thread only.

#include "engine/scene/Layer.h"

namespace engine {

// A filled rectangle, full screen unless resized.
class LayerColor : public Layer {
public:
    static RefPtr<LayerColor> create(Color4B color) { return make<LayerColor>(color); }
    static RefPtr<LayerColor> create(Color4B color, Size size) { return make<LayerColor>(color, size); }
    explicit LayerColor(Color4B color);
    LayerColor(Color4B color, Size size);

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ~LayerColor() override = default;
};

} // namespace engine
