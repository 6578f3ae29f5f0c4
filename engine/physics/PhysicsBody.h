#pragma once
// PhysicsBody: a box attached to one node, used only for contact events (never for motion).
//
// The box is centred on the node's content box and follows the node's world transform (rotation and
// scale included) as it is at the physics step of each frame. The kind tag is stored as the body's
// collision and contact-test mask; every body's category is all bits, so every pair of enabled bodies
// with non-zero tags is tested and contact handlers tell them apart by tag and name.
//
// A body takes part in the physics step while it is enabled, has a non-zero tag and a box of some
// area, and its node is in the stepped scene's tree (visible or not: the aiming laser is an invisible
// node). Bodies are ordered by creation, which fixes the order of contact events. Main thread only.

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

#include <cstdint>
#include <string>

namespace engine {

class Node;

// A contact-only box body; the node it is attached to owns it.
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

    // Creation number, unique for the life of the process; earlier bodies come first in contacts.
    std::uint64_t getSerial() const { return serial_; }
    // Bodies that exist now; the physics step costs nothing while there are none.
    static std::size_t getLiveCount() { return liveCount_; }

private:
    friend class Node; // sets node_ when attached
    explicit PhysicsBody(Size size);
    ~PhysicsBody() override;
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);

    Size size_;
    int tag_ = 0;
    std::string name_;
    bool enabled_ = true;
    Node* node_ = nullptr; // not owned: the node owns this body
    std::uint64_t serial_;

    static inline std::uint64_t nextSerial_ = 1;
    static inline std::size_t liveCount_ = 0;
};

} // namespace engine
