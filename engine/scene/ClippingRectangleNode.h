#pragma once
// ClippingRectangleNode: shows its children only inside one rectangle of its own space (a scrolling
// banner's window, a list's viewport). The node itself draws nothing.
//
// The clip is an axis-aligned rectangle on screen: under a rotated ancestor the region's screen-space
// bounding box is used. Clips nest: a clipping node inside another shows the intersection.
//
// Main thread only.

#include "engine/scene/Node.h"

namespace engine {

// A node that clips its subtree to a rectangle.
class ClippingRectangleNode : public Node {
public:
    // `region` in this node's space, in points.
    static RefPtr<ClippingRectangleNode> create(Rect region);
    static RefPtr<ClippingRectangleNode> create() { return make<ClippingRectangleNode>(); }
    ClippingRectangleNode() = default;

    void setClippingRegion(Rect region) { region_ = region; }
    Rect getClippingRegion() const { return region_; }
    // Off: children draw unclipped.
    void setClippingEnabled(bool enabled) { enabled_ = enabled; }
    bool isClippingEnabled() const { return enabled_; }

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

private:
    Rect region_;
    bool enabled_ = true;
};

} // namespace engine
