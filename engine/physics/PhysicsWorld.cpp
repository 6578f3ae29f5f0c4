#include "engine/physics/PhysicsWorld.h"

#include "engine/input/ListenerTargets.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>
#include <cmath>
#include <compare>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

// Two polygon skins, in design points: boxes this far apart still overlap for Box2D, so the
// bounding-box check must let them through.
constexpr float kSkinGap = 2.0f * b2_polygonRadius;
// Shortest box side and smallest box area Box2D can shape; thinner boxes (a node scaled to 0) touch
// nothing. Design points, square design points.
constexpr float kMinSide = 0.01f;
constexpr float kMinArea = kMinSide * kMinSide;

// One body taking part in this step, with its box in world space.
struct Box {
    RefPtr<PhysicsBody> body;
    RefPtr<Node> node; // kept alive through the step so that handlers may remove it
    std::uint64_t serial = 0;
    b2Vec2 corners[4];
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    b2PolygonShape shape; // built only when a pair gets past the bounding-box check
    bool shaped = false;
};

// Two bodies by serial, the earlier-created first.
struct Pair {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    auto operator<=>(const Pair&) const = default;
};

enum class ContactPhase { Begin, Separate };

float cross(b2Vec2 u, b2Vec2 v) {
    return u.x * v.y - u.y * v.x;
}

// The body's box corners in world space, counter-clockwise in the node's own space; false when the
// box is too thin (or not finite) to be a polygon.
bool worldCorners(const PhysicsBody& body, const Node& node, const AffineTransform& toWorld, b2Vec2 out[4]) {
    const Size content = node.getContentSize();
    const Size box = body.getBoxSize();
    const Vec2 centre(content.width / 2, content.height / 2);
    const Vec2 half(box.width / 2, box.height / 2);
    const Vec2 local[4] = {centre + Vec2(-half.x, -half.y), centre + Vec2(half.x, -half.y),
                           centre + Vec2(half.x, half.y), centre + Vec2(-half.x, half.y)};
    for (int i = 0; i < 4; ++i) {
        const Vec2 world = toWorld.apply(local[i]);
        if (!std::isfinite(world.x) || !std::isfinite(world.y)) return false;
        out[i].Set(world.x, world.y);
    }
    const b2Vec2 side1 = out[1] - out[0];
    const b2Vec2 side2 = out[3] - out[0];
    return side1.Length() >= kMinSide && side2.Length() >= kMinSide &&
           std::fabs(cross(side1, side2)) >= kMinArea;
}

bool boundsApart(const Box& p, const Box& q) {
    return p.maxX + kSkinGap < q.minX || q.maxX + kSkinGap < p.minX || p.maxY + kSkinGap < q.minY ||
           q.maxY + kSkinGap < p.minY;
}

const b2PolygonShape& shapeOf(Box& box) {
    if (!box.shaped) {
        box.shape.Set(box.corners, 4);
        box.shaped = true;
    }
    return box.shape;
}

bool takesPart(const PhysicsBody& body) {
    return body.isEnabled() && body.getTag() != 0;
}

} // namespace

struct PhysicsWorld::Impl {
    std::vector<Box> boxes;     // this step's bodies, by serial
    std::vector<Pair> touching; // pairs touching after the last step, sorted
    std::vector<Pair> current;  // pairs touching in this step, sorted
    std::vector<ListenerTarget> listeners;

    void collect(Node& node, const AffineTransform& parentToWorld);
    void findTouchingPairs();
    void raiseEvents(Node& scene);
    void raise(ContactPhase phase, const Pair& pair, Node& scene);
    Box* find(std::uint64_t serial);
    bool stillTakesPart(const Box& box, const Node& scene) const;
    bool stillTakesPart(const Pair& pair, Node& scene);
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(Node& scene) {
    Impl& world = *impl_;
    if (PhysicsBody::getLiveCount() == 0) {
        world.touching.clear();
        return;
    }
    world.collect(scene, AffineTransform::identity());
    std::sort(world.boxes.begin(), world.boxes.end(),
              [](const Box& p, const Box& q) { return p.serial < q.serial; });
    world.findTouchingPairs();
    world.raiseEvents(scene);
    world.touching.swap(world.current);
    world.current.clear();
    // Released last: dropping the step's references may destroy nodes a handler removed.
    world.listeners.clear();
    world.boxes.clear();
}

void PhysicsWorld::reset() {
    impl_->touching.clear();
}

void PhysicsWorld::Impl::collect(Node& node, const AffineTransform& parentToWorld) {
    const AffineTransform toWorld = parentToWorld * node.getNodeToParentTransform();
    if (PhysicsBody* body = node.getPhysicsBody(); body && takesPart(*body)) {
        Box box;
        if (worldCorners(*body, node, toWorld, box.corners)) {
            box.body = RefPtr<PhysicsBody>(body);
            box.node = RefPtr<Node>(&node);
            box.serial = body->getSerial();
            box.minX = box.maxX = box.corners[0].x;
            box.minY = box.maxY = box.corners[0].y;
            for (const b2Vec2& corner : box.corners) {
                box.minX = std::min(box.minX, corner.x);
                box.maxX = std::max(box.maxX, corner.x);
                box.minY = std::min(box.minY, corner.y);
                box.maxY = std::max(box.maxY, corner.y);
            }
            boxes.push_back(std::move(box));
        }
    }
    for (const auto& child : node.getChildren())
        collect(*child, toWorld);
}

void PhysicsWorld::Impl::findTouchingPairs() {
    b2Transform identity;
    identity.SetIdentity();
    current.clear();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            if (boundsApart(boxes[i], boxes[j])) continue;
            if (b2TestOverlap(&shapeOf(boxes[i]), 0, &shapeOf(boxes[j]), 0, identity, identity)) {
                current.push_back({boxes[i].serial, boxes[j].serial});
            }
        }
    }
}

void PhysicsWorld::Impl::raiseEvents(Node& scene) {
    if (touching.empty() && current.empty()) return;
    listeners.clear();
    collectListeners(scene, EventListener::Kind::Contact, Reach::WholeTree, listeners);
    for (const Pair& pair : touching) {
        if (!std::binary_search(current.begin(), current.end(), pair))
            raise(ContactPhase::Separate, pair, scene);
    }
    for (const Pair& pair : current) {
        if (!std::binary_search(touching.begin(), touching.end(), pair))
            raise(ContactPhase::Begin, pair, scene);
    }
    // A pair whose body a handler removed is forgotten now, so that it begins again if it comes back.
    std::erase_if(current, [this, &scene](const Pair& pair) { return !stillTakesPart(pair, scene); });
}

void PhysicsWorld::Impl::raise(ContactPhase phase, const Pair& pair, Node& scene) {
    Box* a = find(pair.a);
    Box* b = find(pair.b);
    if (!a || !b) return; // a body that no longer takes part: the pair is forgotten silently
    for (const ListenerTarget& target : listeners) {
        if (!stillTakesPart(*a, scene) || !stillTakesPart(*b, scene)) return;
        if (!isReachable(target, scene, Reach::WholeTree)) continue;
        auto& listener = static_cast<PhysicsContactListener&>(*target.listener);
        PhysicsContact contact(*a->body, *b->body);
        if (phase == ContactPhase::Begin && listener.onContactBegin) listener.onContactBegin(contact);
        if (phase == ContactPhase::Separate && listener.onContactSeparate)
            listener.onContactSeparate(contact);
    }
}

Box* PhysicsWorld::Impl::find(std::uint64_t serial) {
    const auto at =
        std::lower_bound(boxes.begin(), boxes.end(), serial,
                         [](const Box& box, std::uint64_t wanted) { return box.serial < wanted; });
    return at != boxes.end() && at->serial == serial ? &*at : nullptr;
}

bool PhysicsWorld::Impl::stillTakesPart(const Box& box, const Node& scene) const {
    return takesPart(*box.body) && box.body->getNode() == box.node.get() &&
           isUnder(*box.node, scene, Reach::WholeTree);
}

bool PhysicsWorld::Impl::stillTakesPart(const Pair& pair, Node& scene) {
    const Box* a = find(pair.a);
    const Box* b = find(pair.b);
    return a && b && stillTakesPart(*a, scene) && stillTakesPart(*b, scene);
}

} // namespace engine
