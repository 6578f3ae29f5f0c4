#pragma once
// Node: one element of the scene tree — transform, look, children, and what runs on it.
//
// Geometry: position is the anchor point's place in the parent's space, in design points; the anchor
// is a fraction of the content size; rotation is in degrees, positive turning clockwise on screen;
// scale applies around the anchor. Horizontal flip mirrors the node's own content (a sprite's picture),
// not its children. Opacity (0-255) and colour apply to this node
// only; children are not faded with it.
//
// Lifetime: a parent keeps its children (RefPtr). A node that is running actions is also kept by the
// action manager until they end or are stopped. Input listeners and the physics body belong to the node.
//
// Lifecycle, in tree order: addChild to a running parent calls onEnter (parent first, then children);
// removal calls onExit (children first) and stops the node's actions and update (cleanup).
// Drawing order: children with z < 0, the node itself, then children with z >= 0; equal z keeps the
// order of addition (later drawn above). Input goes front-most first, the reverse of drawing order.
//
// Main thread only.

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/base/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Action;
class EventListener;
class PhysicsBody;
class Renderer;

class Node : public Ref {
public:
    static RefPtr<Node> create() { return make<Node>(); }
    Node();

    // --- tree ---
    void addChild(const RefPtr<Node>& child, int localZOrder = 0);
    void addChild(const RefPtr<Node>& child, int localZOrder, int tag);
    void addChild(const RefPtr<Node>& child, int localZOrder, const std::string& name);
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    Node* getParent() const { return parent_; }
    // Children in drawing order (sorted by z, then by order of addition).
    const std::vector<RefPtr<Node>>& getChildren() const;
    Node* getChildByName(const std::string& name) const;
    Node* getChildByTag(int tag) const;

    // --- geometry ---
    void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size size);
    Size getContentSize() const { return contentSize_; }
    void setScale(float scale);
    void setScaleX(float scale);
    void setScaleY(float scale);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    void setFlippedX(bool flipped);
    bool isFlippedX() const { return flippedX_; }

    // Parent space <- this node's space (content box from (0,0) to the content size).
    const AffineTransform& getNodeToParentTransform() const;
    // World (scene) space <- this node's space.
    AffineTransform getNodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // The content box in the parent's space (axis-aligned bounds of the transformed box).
    Rect getBoundingBox() const;
    // The same in world (scene) space: where the node lies on the screen, in design points.
    Rect getWorldBoundingBox() const;

    // --- look ---
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    std::uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Color3B color) { color_ = color; }
    Color3B getColor() const { return color_; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

    // --- lifecycle ---
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }

    // --- per-frame update: update(dt) runs every frame while the node is running ---
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const { return updateScheduled_; }
    virtual void update(float dt);

    // --- actions (defined beside the action manager) ---
    Action* runAction(const RefPtr<Action>& action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    std::size_t getNumberOfRunningActions() const;

    // --- input: listeners this node owns; dispatch walks the tree front-most first ---
    void addEventListener(const RefPtr<EventListener>& listener);
    void removeEventListener(EventListener* listener);
    const std::vector<RefPtr<EventListener>>& getEventListeners() const { return listeners_; }

    // --- physics: the one body attached to this node, or none ---
    void setPhysicsBody(const RefPtr<PhysicsBody>& body);
    PhysicsBody* getPhysicsBody() const { return physicsBody_.get(); }

    // --- drawing ---
    // Draws this node and its subtree; `parentToWorld` maps the parent's space to the world.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    // Draws this node's own content; `nodeToWorld` maps its content box to the world.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);

protected:
    ~Node() override;

    // Called when the tree order or transform must be rebuilt.
    void markTransformDirty() { transformDirty_ = true; }

private:
    friend class Director; // ends a replaced scene with cleanup()

    void insertChild(const RefPtr<Node>& child, int localZOrder);
    void sortChildren() const;
    void detachChild(Node* child, bool cleanup);
    void cleanup();

    Node* parent_ = nullptr; // not owned: the parent keeps us
    mutable std::vector<RefPtr<Node>> children_;
    mutable bool childrenSorted_ = true;
    std::uint64_t orderOfArrival_ = 0;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    mutable float trigRotation_ = 0, trigCos_ = 1, trigSin_ = 0; // cos and sin of -trigRotation_
    bool flippedX_ = false;
    mutable AffineTransform toParent_;
    mutable bool transformDirty_ = true;

    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    int localZOrder_ = 0;
    int tag_ = -1;
    std::string name_;

    bool running_ = false;
    bool updateScheduled_ = false;

    std::vector<RefPtr<EventListener>> listeners_;
    RefPtr<PhysicsBody> physicsBody_;
};

} // namespace engine
