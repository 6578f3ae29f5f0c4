// The node tree: geometry, drawing order, lifecycle and cleanup.

#include "engine/scene/Node.h"

#include "engine/actions/Tweens.h"
#include "engine/render/Renderer.h"
#include "tests/engine/RecordingNode.h"
#include "tests/support/HeadlessFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using testsupport::Log;
using testsupport::RecordingNode;

// Rotation and scale go through float arithmetic, so points are compared within a thousandth of a
// point instead of exactly.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// Each expected point is the position plus the offset of `local` from the anchor point, first
// scaled and then turned. The anchor is a fraction of the content size: (0.5, 0.5) of 40 x 20 is
// the point (20, 10).
struct TransformCase {
    const char* what;
    Vec2 anchor;
    float scaleX, scaleY, rotation;
    Vec2 local;    // a point of the 40 x 20 content box
    Vec2 expected; // where it lands in the parent, the node being at (100, 50)
};

class NodeTransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(NodeTransformTest, MapsContentPointsIntoTheParent) {
    const TransformCase& c = GetParam();
    auto node = Node::create();
    node->setContentSize(Size(40, 20));
    node->setPosition(100, 50);
    node->setAnchorPoint(c.anchor);
    node->setScaleX(c.scaleX);
    node->setScaleY(c.scaleY);
    node->setRotation(c.rotation);
    expectNear(node->getNodeToParentTransform().apply(c.local), c.expected);
}

// "scale then rotation", traced: (40, 10) less the anchor point (20, 10) is (20, 0), doubled it is
// (40, 0), a clockwise quarter turn makes it (0, -40), and added to (100, 50) it gives (100, 10).
// "scale y only": (20, 20) is (0, 10) from the anchor point, tripled (0, 30), which lands on (100,
// 80).
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeTransformTest,
    ::testing::Values(TransformCase{"anchor bottom left", {0, 0}, 1, 1, 0, {0, 0}, {100, 50}},
                      TransformCase{"anchor centre", {0.5f, 0.5f}, 1, 1, 0, {0, 0}, {80, 40}},
                      TransformCase{"anchor top right", {1, 1}, 1, 1, 0, {40, 20}, {100, 50}},
                      // y is up, so clockwise on screen turns the right edge downwards
                      TransformCase{"rotation is clockwise", {0.5f, 0.5f}, 1, 1, 90, {40, 10}, {100, 30}},
                      TransformCase{
                          "negative is anticlockwise", {0.5f, 0.5f}, 1, 1, -90, {40, 10}, {100, 70}},
                      TransformCase{"scale around the anchor", {0.5f, 0.5f}, 2, 2, 0, {40, 10}, {140, 50}},
                      TransformCase{"scale y only", {0.5f, 0.5f}, 1, 3, 0, {20, 20}, {100, 80}},
                      TransformCase{"scale then rotation", {0.5f, 0.5f}, 2, 2, 90, {40, 10}, {100, 10}},
                      TransformCase{"rotation about a corner anchor", {0, 0}, 1, 1, 180, {40, 0}, {60, 50}}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in a case name, so "anchor centre"
        // becomes "anchor_centre". Two descriptions must not become equal this way, because case
        // names have to be unique.
        std::string name = info.param.what;
        for (char& ch : name) {
            // The cast matters because std::isalnum is undefined for negative values, which a
            // plain char can hold.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// The parent is turned and scaled differently along each axis, so swapping the order of scale and
// rotation would change the result. Neither scale is zero, since the way back needs a transform
// that can be inverted.
TEST(NodeGeometryTest, NestedTransformsAndTheirInverseRoundTrip) {
    auto parent = Node::create();
    parent->setContentSize(Size(200, 100));
    parent->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->setPosition(400, 300);
    parent->setRotation(30);
    parent->setScaleX(1.5f);
    parent->setScaleY(0.5f);
    auto child = Node::create();
    child->setPosition(10, 0);
    parent->addChild(child);

    // The child's origin is 10 points along the parent's x axis from the parent's origin.
    const Vec2 parentOrigin = parent->convertToWorldSpace(Vec2(0, 0));
    const Vec2 parentTen = parent->convertToWorldSpace(Vec2(10, 0));
    expectNear(child->convertToWorldSpace(Vec2(0, 0)), parentTen);
    // Guards the check above: if the transform squeezed everything into one point, the child would
    // match without proving anything.
    EXPECT_NE(parentOrigin, parentTen);

    // Goes from world to node and back. The last point lies off the screen, because the conversion
    // must not depend on what is visible.
    for (Vec2 world : {Vec2(0, 0), Vec2(400, 300), Vec2(1280, 768), Vec2(-55.5f, 812)}) {
        expectNear(child->convertToWorldSpace(child->convertToNodeSpace(world)), world);
    }
}

// Whole quarter turns map whole points to whole points exactly, so pieces drawn side by side upside
// down (a nine-slice bubble in a turned list) meet without a seam.
TEST(NodeGeometryTest, QuarterTurnsAreExact) {
    // The negative angle and those of a full turn or more are here because exactness must hold for
    // any multiple of 90, not just for those between 0 and 360.
    for (float degrees : {90.0f, 180.0f, 270.0f, -90.0f, 360.0f, 540.0f}) {
        auto node = Node::create();
        node->setContentSize(Size(41, 23));
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setPosition(511, 300.5f);
        node->setRotation(degrees);
        const engine::AffineTransform m = node->getNodeToParentTransform();
        // Compared with == on purpose. The cosine of a quarter turn worked out in radians is a
        // tiny number, not 0, so a tolerance would hide the very error this test looks for.
        for (float entry : {m.a, m.b, m.c, m.d})
            EXPECT_TRUE(entry == 0 || entry == 1 || entry == -1) << degrees;
    }
}

// The 40 x 20 box turned a quarter about its centre (100, 50) is 20 wide and 40 high, which gives
// x 90 to 110 and y 30 to 70.
TEST(NodeGeometryTest, BoundingBoxCoversTheRotatedContent) {
    auto node = Node::create();
    node->setContentSize(Size(40, 20));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(100, 50);
    node->setRotation(90);
    const engine::Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.minX(), 90, 1e-3f);
    EXPECT_NEAR(box.maxX(), 110, 1e-3f);
    EXPECT_NEAR(box.minY(), 30, 1e-3f);
    EXPECT_NEAR(box.maxY(), 70, 1e-3f);

    // Inside a moved and scaled parent, the world box is where it lies on the screen.
    auto parent = Node::create();
    // The parent doubles and then moves, so x 90 becomes 1000 + 2 * 90 = 1180 and y 30 becomes 400
    // + 2 * 30 = 460.
    parent->setPosition(1000, 400);
    parent->setScale(2);
    parent->addChild(node);
    const engine::Rect world = node->getWorldBoundingBox();
    EXPECT_NEAR(world.minX(), 1180, 1e-3f);
    EXPECT_NEAR(world.maxX(), 1220, 1e-3f);
    EXPECT_NEAR(world.minY(), 460, 1e-3f);
    EXPECT_NEAR(world.maxY(), 540, 1e-3f);
    EXPECT_EQ(node->getBoundingBox(), box) << "the parent's space is unchanged";
}

// The child sits at x 80 of a parent 100 wide. If flipping went into the parent's transform, the
// child would move to x 20, so the transform and the child's world position must both stay exactly
// as they were.
TEST(NodeGeometryTest, FlipMirrorsOnlyTheNodesOwnContent) {
    auto parent = Node::create();
    parent->setContentSize(Size(100, 100));
    parent->setPosition(200, 200);
    auto child = Node::create();
    child->setPosition(80, 10);
    parent->addChild(child);
    const engine::AffineTransform before = parent->getNodeToParentTransform();
    const Vec2 childBefore = child->convertToWorldSpace(Vec2());

    parent->setFlippedX(true);

    EXPECT_TRUE(parent->isFlippedX());
    EXPECT_EQ(parent->getNodeToParentTransform(), before);
    EXPECT_EQ(child->convertToWorldSpace(Vec2()), childBefore);
}

// Drawing order goes through a real renderer on a small software surface.
class NodeDrawOrderTest : public ::testing::Test {
protected:
    // Software rendering into memory needs no window. If the surface cannot be made, the ASSERT
    // ends SetUp and GoogleTest skips the test body, but TearDown still runs, so it must cope with
    // null members.
    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface_, nullptr);
        renderer_ = std::make_unique<engine::Renderer>(SDL_CreateSoftwareRenderer(surface_));
    }
    void TearDown() override {
        // The renderer goes first because it draws into the surface and must not outlive it.
        renderer_.reset();
        SDL_FreeSurface(surface_);
    }
    // Visits the tree directly, without a scene or a frame. Clearing the log first means that the
    // result holds this pass alone, so a test may call it again after a change.
    Log drawOrder(Node& root) {
        log_.clear();
        root.visit(*renderer_, engine::AffineTransform::identity());
        return log_;
    }

    // The recording nodes write to this log while the tests read it, so it has to outlive the
    // nodes.
    Log log_;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<engine::Renderer> renderer_;
};

// Children below z 0 are drawn before the parent and the rest after it, while equal z keeps the
// order of addition: a, c, e. Setting a z that is already set must not count as a new arrival, but
// a real change does, which is why "a" ends up after "d" although it was added first.
TEST_F(NodeDrawOrderTest, ZOrderThenOrderOfAdditionAndTheParentBetween) {
    auto parent = RecordingNode::create("parent", log_);
    auto a = RecordingNode::create("a", log_);
    auto b = RecordingNode::create("b", log_);
    auto c = RecordingNode::create("c", log_);
    auto d = RecordingNode::create("d", log_);
    auto e = RecordingNode::create("e", log_);
    parent->addChild(a, 0);
    parent->addChild(b, -1);
    parent->addChild(c, 0);
    parent->addChild(d, 1);
    parent->addChild(e, 0);

    EXPECT_EQ(drawOrder(*parent), (Log{"draw b", "draw parent", "draw a", "draw c", "draw e", "draw d"}));
    // The child list itself is in drawing order after a visit: "b" was added second but comes
    // first.
    EXPECT_EQ(parent->getChildren().front(), b.get());

    a->setLocalZOrder(0); // unchanged: keeps its place
    EXPECT_EQ(drawOrder(*parent), (Log{"draw b", "draw parent", "draw a", "draw c", "draw e", "draw d"}));
    a->setLocalZOrder(1); // joins z 1 after d
    EXPECT_EQ(drawOrder(*parent), (Log{"draw b", "draw parent", "draw c", "draw e", "draw d", "draw a"}));
}

TEST_F(NodeDrawOrderTest, AnInvisibleNodeHidesItsSubtree) {
    auto parent = RecordingNode::create("parent", log_);
    auto hidden = RecordingNode::create("hidden", log_);
    // This node's own flag stays visible, so it can be missing from the log only because the visit
    // stops at its parent.
    hidden->addChild(RecordingNode::create("under hidden", log_));
    parent->addChild(hidden);
    hidden->setVisible(false);
    EXPECT_EQ(drawOrder(*parent), (Log{"draw parent"}));
}

TEST(NodeTreeTest, FindsChildrenByNameAndTagAndRefusesASecondParent) {
    auto parent = Node::create();
    auto child = Node::create();
    // The third argument of addChild is either a name or a tag, depending on its type: "coin"
    // here, 7 on the next line.
    parent->addChild(child, 0, "coin");
    parent->addChild(Node::create(), 0, 7);
    EXPECT_EQ(parent->getChildByName("coin"), child.get());
    EXPECT_NE(parent->getChildByTag(7), nullptr);
    EXPECT_EQ(parent->getChildByName("none"), nullptr);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);

    child->removeFromParent();
    EXPECT_EQ(child->getParent(), nullptr);
    // Only the named child has left. The tagged one, to which the test holds no handle, is still
    // there.
    EXPECT_EQ(parent->getChildren().size(), 1u);
}

// Once the inner scope ends, the single reference left is the parent's, and the plain pointer is
// valid only because of it. A count of 2 would mean a leaked reference.
TEST(NodeTreeTest, ParentKeepsItsChildrenAlive) {
    auto parent = Node::create();
    Node* child = nullptr;
    {
        auto made = Node::create();
        child = made.get();
        parent->addChild(made);
    }
    EXPECT_EQ(child->referenceCount(), 1u);
    EXPECT_EQ(child->getParent(), parent.get());
}

// Lifecycle and cleanup need the director (scheduler, action manager).
class NodeLifecycleTest : public testsupport::HeadlessFixture {
protected:
    Log log_;
};

TEST_F(NodeLifecycleTest, EnterParentFirstExitChildrenFirst) {
    auto parent = RecordingNode::create("parent", log_);
    auto child = RecordingNode::create("child", log_);
    child->addChild(RecordingNode::create("grandchild", log_));
    parent->addChild(child);
    EXPECT_TRUE(log_.empty()) << "nothing enters outside a running tree";

    // Entering happens inside addChild, before any frame runs. Parents enter before their
    // children, so a child can rely on a parent that is already set up.
    scene().addChild(parent);
    EXPECT_EQ(log_, (Log{"enter parent", "enter child", "enter grandchild"}));
    EXPECT_TRUE(child->isRunning());

    log_.clear();
    parent->removeFromParent();
    // The exact reverse of entering: a parent is still running while its children exit. The local
    // handles keep the nodes alive after the removal.
    EXPECT_EQ(log_, (Log{"exit grandchild", "exit child", "exit parent"}));
    EXPECT_FALSE(child->isRunning());
}

TEST_F(NodeLifecycleTest, AChildAddedDuringOnEnterEntersOnce) {
    // A child added at this moment could be entered twice, once by addChild and once by the
    // parent's own walk over its children. The log must show it once.
    struct Spawner : RecordingNode {
        using RecordingNode::RecordingNode;
        Log* log = nullptr;
        void onEnter() override {
            // The base call comes first so that "enter spawner" is logged before the child is
            // added and logs its own entry.
            RecordingNode::onEnter();
            addChild(RecordingNode::create("spawned", *log));
        }
    };
    auto spawner = engine::make<Spawner>("spawner", log_);
    // Has to be set before the node joins the scene, because onEnter runs inside addChild and uses
    // the pointer.
    spawner->log = &log_;
    scene().addChild(spawner);
    EXPECT_EQ(log_, (Log{"enter spawner", "enter spawned"}));
}

TEST_F(NodeLifecycleTest, RemovalWithCleanupStopsUpdatesAndActions) {
    auto node = RecordingNode::create("node", log_);
    scene().addChild(node);
    node->scheduleUpdate();
    // Ten seconds is far longer than the single frame run here, so the action is still going at
    // the removal and only the cleanup can bring the count to 0.
    node->runAction(engine::DelayTime::create(10));
    step();
    EXPECT_EQ(log_.back(), "update node");

    node->removeFromParent(); // cleanup
    EXPECT_FALSE(node->isUpdateScheduled());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Adding the node back must not revive its update. Entering logs a line of its own, so the log
    // is cleared before the frame that has to stay silent.
    scene().addChild(node);
    log_.clear();
    step();
    EXPECT_TRUE(log_.empty());
}

TEST_F(NodeLifecycleTest, RemovalWithoutCleanupResumesUpdatesWhenAddedBack) {
    auto node = RecordingNode::create("node", log_);
    scene().addChild(node);
    node->scheduleUpdate();
    // Passing false skips the cleanup: the scheduled update is kept but rests while the node is
    // outside the tree. The removal logs an exit, hence the clear on the next line.
    node->removeFromParent(false);
    log_.clear();
    step();
    EXPECT_TRUE(log_.empty()) << "no update outside the tree";

    scene().addChild(node);
    step();
    // One update follows the entry without another scheduleUpdate call, so the kept schedule
    // resumed and was not doubled.
    EXPECT_EQ(log_, (Log{"enter node", "update node"}));
}

} // namespace
