/*
 * Brackets the subtree's visit between a clip push and pop, the clip being the box around the
 * region's four transformed corners.
 */
#include "engine/scene/ClippingRectangleNode.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

Rect boundsOf(const Rect& rect, const AffineTransform& transform) {
    const std::array<Vec2, 4> corners = {
        transform.apply(rect.origin), transform.apply(Vec2(rect.maxX(), rect.minY())),
        transform.apply(Vec2(rect.maxX(), rect.maxY())), transform.apply(Vec2(rect.minX(), rect.maxY()))};
    // Starting from a real corner, not zero, keeps the origin out of the box when the region lies
    // away from it.
    Vec2 low = corners[0], high = corners[0];
    for (const Vec2& corner : corners) {
        low = Vec2(std::min(low.x, corner.x), std::min(low.y, corner.y));
        high = Vec2(std::max(high.x, corner.x), std::max(high.y, corner.y));
    }
    return Rect(low, Size(high.x - low.x, high.y - low.y));
}

} // namespace

RefPtr<ClippingRectangleNode> ClippingRectangleNode::create(Rect region) {
    RefPtr<ClippingRectangleNode> node = create();
    node->setClippingRegion(region);
    return node;
}

void ClippingRectangleNode::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible() || !enabled_) {
        Node::visit(renderer, parentToWorld);
        return;
    }
    // The region is in this node's own space, so the node's transform is applied here, while
    // Node::visit() gets the parent's.
    renderer.pushClip(boundsOf(region_, parentToWorld * getNodeToParentTransform()));
    Node::visit(renderer, parentToWorld);
    // Without this pop, the clip would stay on for whatever is drawn next.
    renderer.popClip();
}

} // namespace engine
