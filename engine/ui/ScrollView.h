#pragma once
// ScrollView: a window of a fixed view size onto a larger container node, moved by dragging and
// clipped to the window. Bounce and inertia are not here: the content stops where the finger leaves it.
//
// Content offset: where the container's bottom left (of its unturned content box) lies in the view,
// in the view's points. Offsets are clamped on every change: along a scrolling axis from
// (view size - content size) up to 0, so offset 0 shows the content's bottom (or left) edge at the
// view's; content smaller than the view rests at offset 0, at the bottom. A container that turns about
// its anchor (a list kept upside down) still fills the same box, so the same offsets apply. Call
// updateLimits() after changing the container's size, anchor or scale.
//
// Touches: the view claims touches that begin inside it, without swallowing, so a tap still reaches
// whatever is behind. A touch scrolls only once it has moved more than kDragThreshold points from
// where it began, and then the content follows the finger along the scrolling axes. Children that
// claim and swallow a touch themselves (a menu inside the container) keep it and the view does not
// scroll with it.
//
// Main thread only. The view keeps its container as its child.

#include "engine/input/EventListener.h"
#include "engine/scene/ClippingRectangleNode.h"

namespace engine {

// A clipped, draggable window onto a container.
class ScrollView : public ClippingRectangleNode {
public:
    enum class Direction { Vertical, Horizontal, Both };

    static constexpr float kDragThreshold = 8; // points a touch moves before it scrolls

    // `viewSize` in points; with no container an empty one is made.
    static RefPtr<ScrollView> create(Size viewSize, const RefPtr<Node>& container = nullptr);

    ScrollView(Size viewSize, const RefPtr<Node>& container);

    void setViewSize(Size size);
    Size getViewSize() const { return getContentSize(); }
    // Replaces the container (the old one is removed) and puts it at offset 0.
    void setContainer(const RefPtr<Node>& container);
    Node* getContainer() const { return container_.get(); }
    void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }

    void setContentOffset(Vec2 offset);
    Vec2 getContentOffset() const { return offset_; }
    // The lowest and highest offsets allowed now.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // Clamps the offset again to the container's present size and places the container.
    void updateLimits() { setContentOffset(offset_); }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return listener_->isEnabled(); }
    bool isDragging() const { return dragging_; }

private:
    Vec2 clamp(Vec2 offset) const;
    void touchMoved(const Touch& touch);

    RefPtr<Node> container_;
    RefPtr<TouchListener> listener_;
    Direction direction_ = Direction::Vertical;
    Vec2 offset_;
    bool dragging_ = false;
};

} // namespace engine
