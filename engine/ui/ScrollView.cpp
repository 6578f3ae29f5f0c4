/*
 * Moves a container inside a clipped window. Drags, container swaps and changes of view size or
 * direction all pass through setContentOffset, which clamps the offset and then places the
 * container. A drag starts once the finger passes the threshold, and later moves add the distance
 * from the previous touch point.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

namespace engine {

RefPtr<ScrollView> ScrollView::create(Size viewSize, const RefPtr<Node>& container) {
    return make<ScrollView>(viewSize, container);
}

ScrollView::ScrollView(Size viewSize, const RefPtr<Node>& container) : listener_(TouchListener::create()) {
    setViewSize(viewSize);
    setContainer(container ? container : Node::create());

    listener_->onTouchBegan = [this](const Touch& touch) {
        dragging_ = false;
        return Rect(Vec2(), getViewSize()).containsPoint(convertToNodeSpace(touch.location));
    };
    listener_->onTouchMoved = [this](const Touch& touch) { touchMoved(touch); };
    listener_->onTouchEnded = [this](const Touch&) { dragging_ = false; };
    listener_->onTouchCancelled = [this](const Touch&) { dragging_ = false; };
    addEventListener(listener_);
}

void ScrollView::setViewSize(Size size) {
    setContentSize(size);
    setClippingRegion(Rect(Vec2(), size));
    // The constructor sets the view size before there is a container, and the limits need one.
    if (container_) updateLimits();
}

void ScrollView::setContainer(const RefPtr<Node>& container) {
    if (!container || container == container_) return;
    if (container_) removeChild(container_.get());
    container_ = container;
    addChild(container_);
    offset_ = Vec2();
    updateLimits();
}

void ScrollView::setDirection(Direction direction) {
    direction_ = direction;
    updateLimits();
}

Vec2 ScrollView::minContainerOffset() const {
    const Size view = getViewSize();
    const Size content = container_->getContentSize();
    const bool vertical = direction_ != Direction::Horizontal;
    const bool horizontal = direction_ != Direction::Vertical;
    // A view 300 high over content 1000 high gives -700 as the lowest y; at scale 0.5 the content
    // takes 500, so it is -200. An axis that does not scroll gets 0 for both limits, which pins
    // it, and the min below does the same for content smaller than the view.
    const float x = horizontal ? view.width - content.width * container_->getScaleX() : 0;
    const float y = vertical ? view.height - content.height * container_->getScaleY() : 0;
    return Vec2(std::min(x, 0.0f), std::min(y, 0.0f));
}

Vec2 ScrollView::maxContainerOffset() const {
    return Vec2();
}

Vec2 ScrollView::clamp(Vec2 offset) const {
    const Vec2 low = minContainerOffset(), high = maxContainerOffset();
    return Vec2(std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y));
}

void ScrollView::setContentOffset(Vec2 offset) {
    offset_ = clamp(offset);
    // The position names the anchor's place: shift by the anchor's share of the scaled box.
    const Size content = container_->getContentSize();
    // An anchor of 0.5 on content 200 wide at scale 2 shifts the position by 200, so that the
    // box's left edge lands on the offset.
    const Vec2 anchor = container_->getAnchorPoint();
    container_->setPosition(offset_ + Vec2(anchor.x * content.width * container_->getScaleX(),
                                           anchor.y * content.height * container_->getScaleY()));
}

void ScrollView::setTouchEnabled(bool enabled) {
    listener_->setEnabled(enabled);
    // Ends a drag in progress, so isDragging does not stay true once touches are off.
    if (!enabled) dragging_ = false;
}

void ScrollView::touchMoved(const Touch& touch) {
    const Vec2 here = convertToNodeSpace(touch.location);
    if (!dragging_) {
        // Both points are in the view's own space, so the threshold and the movement are measured
        // in view points even when the view is scaled.
        const Vec2 start = convertToNodeSpace(touch.startLocation);
        if (here.distance(start) <= kDragThreshold) return;
        dragging_ = true;
        // The first move past the threshold brings the content under the finger at once.
        setContentOffset(offset_ + (here - start));
        return;
    }
    setContentOffset(offset_ + (here - convertToNodeSpace(touch.previousLocation)));
}

} // namespace engine
