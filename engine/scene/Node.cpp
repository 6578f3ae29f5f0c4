// Node: the tree, geometry, lifecycle and drawing walk. The action members live beside the action
// manager, the listener members beside the dispatcher and setPhysicsBody beside the physics world.

#include "engine/scene/Node.h"

#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/physics/PhysicsBody.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

namespace {
// Increases with every insertion and z change so equal z keeps the order things happened.
std::uint64_t nextOrderOfArrival = 0;

// Cosine and sine of a clockwise turn (y up: clockwise is the negative angle). Whole quarter turns are
// exact: in float sin(180 degrees) is 8.7e-8, enough to round the edges of an upside-down list's
// pieces to different pixels and leave seams between them.
void turnCosSin(float degrees, float& cosine, float& sine) {
    constexpr float kQuarterTurn = 90; // degrees
    if (std::fmod(degrees, kQuarterTurn) == 0) {
        constexpr float kCos[] = {1, 0, -1, 0}, kSin[] = {0, -1, 0, 1};
        const int quarter = ((int(degrees / kQuarterTurn) % 4) + 4) % 4;
        cosine = kCos[quarter];
        sine = kSin[quarter];
        return;
    }
    const float radians = -degreesToRadians(degrees);
    cosine = std::cos(radians);
    sine = std::sin(radians);
}
} // namespace

Node::Node() = default;

Node::~Node() {
    for (auto& child : children_)
        child->parent_ = nullptr;
    if (physicsBody_) physicsBody_->node_ = nullptr;
}

// --- tree ---

void Node::addChild(const RefPtr<Node>& child, int localZOrder) {
    assert(child && "addChild: null child");
    assert(!child || child->parent_ == nullptr);
    assert(child.get() != this);
    if (!child || child->parent_ || child.get() == this) return;
    insertChild(child, localZOrder);
    if (running_) child->onEnter();
}

void Node::addChild(const RefPtr<Node>& child, int localZOrder, int tag) {
    if (child) child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(const RefPtr<Node>& child, int localZOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, localZOrder);
}

void Node::insertChild(const RefPtr<Node>& child, int localZOrder) {
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = ++nextOrderOfArrival;
    children_.push_back(child);
    childrenSorted_ = false;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // Detach from a copy: an onExit may change the list.
    const std::vector<RefPtr<Node>> children = children_;
    for (const auto& child : children) {
        if (child->parent_ == this) detachChild(child.get(), cleanup);
    }
}

void Node::detachChild(Node* child, bool cleanup) {
    const RefPtr<Node> keep(child); // alive until it is fully detached
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    const auto it = std::find(children_.begin(), children_.end(), keep);
    if (it != children_.end()) children_.erase(it); // keeps the order: sorted stays sorted
}

void Node::cleanup() {
    stopAllActions();
    unscheduleUpdate();
    for (const auto& child : children_)
        child->cleanup();
}

void Node::sortChildren() const {
    if (childrenSorted_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenSorted_ = true;
}

const std::vector<RefPtr<Node>>& Node::getChildren() const {
    sortChildren();
    return children_;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) return child.get();
    }
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& child : children_) {
        if (child->tag_ == tag) return child.get();
    }
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    localZOrder_ = z;
    orderOfArrival_ = ++nextOrderOfArrival; // among its new equals it goes on top
    if (parent_) parent_->childrenSorted_ = false;
}

// --- geometry ---

void Node::setPosition(Vec2 position) {
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(Vec2 anchor) {
    anchor_ = anchor;
    markTransformDirty();
}

void Node::setContentSize(Size size) {
    contentSize_ = size;
    markTransformDirty();
}

void Node::setScale(float scale) {
    scaleX_ = scaleY_ = scale;
    markTransformDirty();
}

void Node::setScaleX(float scale) {
    scaleX_ = scale;
    markTransformDirty();
}

void Node::setScaleY(float scale) {
    scaleY_ = scale;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setFlippedX(bool flipped) {
    flippedX_ = flipped;
} // content only: the transform is unchanged

const AffineTransform& Node::getNodeToParentTransform() const {
    if (!transformDirty_) return toParent_;
    // translate(position) * rotate(clockwise) * scale * translate(-anchor in points)
    if (rotation_ != trigRotation_) { // most nodes move without turning: keep the last cosine and sine
        turnCosSin(rotation_, trigCos_, trigSin_);
        trigRotation_ = rotation_;
    }
    const float cosR = trigCos_;
    const float sinR = trigSin_;
    const float ax = anchor_.x * contentSize_.width;
    const float ay = anchor_.y * contentSize_.height;
    const float a = cosR * scaleX_;
    const float b = sinR * scaleX_;
    const float c = -sinR * scaleY_;
    const float d = cosR * scaleY_;
    toParent_ = AffineTransform{a, b, c, d, position_.x - (a * ax + c * ay), position_.y - (b * ax + d * ay)};
    transformDirty_ = false;
    return toParent_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform toWorld = getNodeToParentTransform();
    for (const Node* node = parent_; node; node = node->parent_) {
        toWorld = node->getNodeToParentTransform() * toWorld;
    }
    return toWorld;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getNodeToWorldTransform().inverted().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

namespace {

// Axis-aligned bounds of a content box of `size` mapped by `t`.
Rect boundsOf(const AffineTransform& t, Size size) {
    const Vec2 corners[] = {t.apply(Vec2(0, 0)), t.apply(Vec2(size.width, 0)), t.apply(Vec2(0, size.height)),
                            t.apply(Vec2(size.width, size.height))};
    Vec2 low = corners[0];
    Vec2 high = corners[0];
    for (const Vec2& p : corners) {
        low = Vec2(std::min(low.x, p.x), std::min(low.y, p.y));
        high = Vec2(std::max(high.x, p.x), std::max(high.y, p.y));
    }
    return Rect(low, Size(high.x - low.x, high.y - low.y));
}

} // namespace

Rect Node::getBoundingBox() const {
    return boundsOf(getNodeToParentTransform(), contentSize_);
}

Rect Node::getWorldBoundingBox() const {
    return boundsOf(getNodeToWorldTransform(), contentSize_);
}

// --- lifecycle ---

void Node::onEnter() {
    running_ = true;
    if (updateScheduled_) Director::getInstance().getScheduler().scheduleUpdate(this);
    // A copy: an onEnter may add or remove children (an added one enters by itself).
    const std::vector<RefPtr<Node>> children = children_;
    for (const auto& child : children) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

void Node::onExit() {
    const std::vector<RefPtr<Node>> children = children_;
    for (const auto& child : children) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
    if (updateScheduled_) Director::getInstance().getScheduler().unscheduleUpdate(this);
    running_ = false;
}

// --- per-frame update ---

void Node::scheduleUpdate() {
    if (updateScheduled_) return;
    updateScheduled_ = true;
    if (running_) Director::getInstance().getScheduler().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    if (!updateScheduled_) return;
    updateScheduled_ = false;
    if (running_) Director::getInstance().getScheduler().unscheduleUpdate(this);
}

void Node::update(float) {}

// --- drawing ---

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    const AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    sortChildren();
    const std::size_t count = children_.size();
    std::size_t i = 0;
    for (; i < count && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit(renderer, toWorld);
    draw(renderer, toWorld);
    for (; i < count; ++i)
        children_[i]->visit(renderer, toWorld);
}

void Node::draw(Renderer&, const AffineTransform&) {}

} // namespace engine
