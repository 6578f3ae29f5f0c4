#pragma once
// PhysicsBody: a box attached to one node, used only for contact events (never for motion).
//
// The box is centred on the node's content box and follows the node's world transform (rotation and
// scale included) as it is at the physics step of each frame. The kind tag is stored as the body's
// collision and contact-test mask; every body's category is all bits, so every pair of enabled bodies
// with non-zero tags is tested and contact handlers tell them apart by tag and name.

#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace engine {

class Node;

class PhysicsBody : public Ref {
public:
    // A box of `size` design points (in the node's own space, before the node's scale).
    static RefPtr<PhysicsBody> createBox(Size size);

    Size getBoxSize() const { return size_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }

private:
    friend class Node; // sets node_ when attached
    explicit PhysicsBody(Size size) : size_(size) {}
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);

    Size size_;
    int tag_ = 0;
    std::string name_;
    bool enabled_ = true;
    Node* node_ = nullptr; // not owned: the node owns this body
};

} // namespace engine
