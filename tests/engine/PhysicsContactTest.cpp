// Contact events through real frames: which box pairs touch (rotated, scaled, nested, edge to edge),
// when begin and separate are raised, in which order, and what handlers may change meanwhile.
//
// Box2D pads every polygon with a 0.01-unit skin and we use one unit per design point, so boxes count
// as touching when their edges are up to 0.02 points apart: edge to edge is touching.

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/scene/Node.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace engine;
using Log = std::vector<std::string>;

constexpr int kObjectTag = 100; // the game's map objects
constexpr int kHookTag = 300;

struct BoxPlacement {
    Vec2 position; // of the box centre, in its parent
    Size size;
    float rotation = 0; // degrees, clockwise
    float scale = 1;
};

class PhysicsContactTest : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        listener_ = addContactLogger(scene(), "");
    }

    // A node whose body is its whole content box, centred on its position.
    RefPtr<Node> addBox(Node& parent, const std::string& name, BoxPlacement placement, int tag = kObjectTag) {
        auto node = Node::create();
        node->setAnchorPoint({0.5f, 0.5f});
        node->setContentSize(placement.size);
        node->setPosition(placement.position);
        node->setRotation(placement.rotation);
        node->setScale(placement.scale);
        auto body = PhysicsBody::createBox(placement.size);
        body->setTag(tag);
        body->setName(name);
        node->setPhysicsBody(body);
        parent.addChild(node);
        return node;
    }

    RefPtr<PhysicsContactListener> addContactLogger(Node& node, const std::string& prefix) {
        auto listener = PhysicsContactListener::create();
        listener->onContactBegin = [this, prefix](PhysicsContact& contact) {
            log.push_back(prefix + "begin " + names(contact));
            return false; // the game never wants a collision response
        };
        listener->onContactSeparate = [this, prefix](PhysicsContact& contact) {
            log.push_back(prefix + "separate " + names(contact));
        };
        node.addEventListener(listener);
        return listener;
    }

    static std::string names(const PhysicsContact& contact) {
        return contact.getBodyA()->getName() + "-" + contact.getBodyB()->getName();
    }

    Log log;

private:
    RefPtr<PhysicsContactListener> listener_;
};

struct GeometryCase {
    const char* what;
    BoxPlacement first;
    BoxPlacement second;
    bool touching;
};

class BoxGeometryTest : public PhysicsContactTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(BoxGeometryTest, BeginsOnlyWhenTheBoxesThemselvesTouch) {
    const GeometryCase& c = GetParam();
    addBox(scene(), "a", c.first);
    addBox(scene(), "b", c.second);
    step();
    EXPECT_EQ(log, c.touching ? Log{"begin a-b"} : Log{}) << c.what;
}

// Half the diagonal of a 20-point square: how far a corner of it turned 45 degrees reaches.
constexpr float kHalfDiagonal = 14.142136f;

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxGeometryTest,
    ::testing::Values(
        GeometryCase{"overlapping", {{100, 100}, {40, 20}}, {{130, 105}, {40, 20}}, true},
        GeometryCase{"one inside the other", {{100, 100}, {80, 80}}, {{100, 100}, {10, 10}}, true},
        GeometryCase{"edges exactly touching", {{100, 100}, {40, 20}}, {{140, 100}, {40, 20}}, true},
        GeometryCase{
            "within the skin (0.015 apart)", {{100, 100}, {40, 20}}, {{140.015f, 100}, {40, 20}}, true},
        GeometryCase{
            "just beyond the skin (0.05 apart)", {{100, 100}, {40, 20}}, {{140.05f, 100}, {40, 20}}, false},
        GeometryCase{"a point apart", {{100, 100}, {40, 20}}, {{141, 100}, {40, 20}}, false},
        // The turned square's bounding box overlaps the other square's corner, the square does not.
        GeometryCase{"turned 45, bounding boxes overlap only",
                     {{100, 100}, {20, 20}, 45},
                     {{120, 120}, {20, 20}},
                     false},
        GeometryCase{"turned 45, corner inside", {{100, 100}, {20, 20}, 45}, {{115, 115}, {20, 20}}, true},
        GeometryCase{"turned 45, tip exactly on an edge",
                     {{100, 100}, {20, 20}, 45},
                     {{100 + kHalfDiagonal + 10, 100}, {20, 20}},
                     true},
        GeometryCase{
            "long thin laser turned across a box", {{200, 300}, {4, 600}, -60}, {{400, 180}, {30, 30}}, true},
        GeometryCase{
            "long thin laser turned away", {{200, 300}, {4, 600}, 60}, {{400, 180}, {30, 30}}, false},
        GeometryCase{"scaled up into reach", {{100, 100}, {20, 20}, 0, 3}, {{135, 100}, {20, 20}}, true},
        GeometryCase{
            "scaled down out of reach", {{100, 100}, {40, 40}, 0, 0.25f}, {{125, 100}, {20, 20}}, false},
        GeometryCase{"scaled to nothing", {{100, 100}, {40, 40}, 0, 0}, {{100, 100}, {20, 20}}, false}));

TEST_F(PhysicsContactTest, BoxesFollowTheirParentsTransforms) {
    // Two children side by side edge to edge inside a turned, scaled parent: they touch along the
    // turned edge; a third a point further along does not touch the second.
    auto arm = Node::create();
    arm->setPosition(300, 300);
    arm->setRotation(30);
    arm->setScale(1.5f);
    scene().addChild(arm);
    addBox(*arm, "a", {{0, 0}, {40, 10}});
    addBox(*arm, "b", {{40, 0}, {40, 10}});
    addBox(*arm, "c", {{81, 0}, {40, 10}});
    addBox(scene(), "d", {{300 + 81 * 1.5f, 300}, {10, 10}});
    step();
    EXPECT_EQ(log, (Log{"begin a-b"})) << "d sits where c would be if the arm were not turned";

    log.clear();
    arm->setRotation(0); // turning the parent moves its children's boxes in the next step
    step();
    EXPECT_EQ(log, (Log{"begin c-d"}));
}

TEST_F(PhysicsContactTest, BeginOnceWhileTouchingSeparateOnceWhenApart) {
    auto hook = addBox(scene(), "h1", {{0, 100}, {10, 10}}, kHookTag);
    addBox(scene(), "e1", {{100, 100}, {20, 20}});
    for (float x : {50.0f, 92.0f, 95.0f, 100.0f, 108.0f, 120.0f, 200.0f, 100.0f}) {
        hook->setPositionX(x);
        step();
        log.push_back("at " + std::to_string(int(x)));
    }
    EXPECT_EQ(log, (Log{"at 50", "begin h1-e1", "at 92", "at 95", "at 100", "at 108", "separate h1-e1",
                        "at 120", "at 200", "begin h1-e1", "at 100"}));
}

TEST_F(PhysicsContactTest, EventsComeInBodyCreationOrderSeparatesFirst) {
    // Created a, b, c, d; put in the tree in another order and depth so tree order cannot be relied on.
    auto holder = Node::create();
    scene().addChild(holder, 5);
    auto a = addBox(*holder, "a", {{500, 100}, {20, 20}});
    auto b = addBox(scene(), "b", {{100, 100}, {20, 20}});
    auto c = addBox(scene(), "c", {{105, 105}, {20, 20}});
    auto d = addBox(scene(), "d", {{110, 100}, {20, 20}});
    c->setLocalZOrder(-3);
    step();
    EXPECT_EQ(log, (Log{"begin b-c", "begin b-d", "begin c-d"}));

    // a jumps onto the others while d leaves them.
    log.clear();
    d->setPositionX(900);
    a->setPosition(100, 100);
    step();
    EXPECT_EQ(log, (Log{"separate b-d", "separate c-d", "begin a-b", "begin a-c"}));
}

TEST_F(PhysicsContactTest, OnlyEnabledBodiesWithATagTakePartVisibleOrNot) {
    auto laser = addBox(scene(), "lz", {{100, 100}, {300, 4}}, 200);
    laser->setVisible(false); // the aiming laser is never drawn but still touches
    auto untagged = addBox(scene(), "untagged", {{100, 100}, {20, 20}}, 0);
    auto disabled = addBox(scene(), "disabled", {{120, 100}, {20, 20}});
    disabled->getPhysicsBody()->setEnabled(false);
    addBox(scene(), "e1", {{135, 100}, {20, 20}});
    step();
    EXPECT_EQ(log, (Log{"begin lz-e1"}));

    log.clear();
    disabled->getPhysicsBody()->setEnabled(true);
    step();
    EXPECT_EQ(log, (Log{"begin lz-disabled", "begin disabled-e1"}));
}

// Leaving the tree, being disabled or losing the body forgets the pair without a separate; coming
// back while still overlapping begins it again.
TEST_F(PhysicsContactTest, ABodyThatStopsTakingPartIsForgottenSilently) {
    auto hook = addBox(scene(), "h1", {{100, 100}, {10, 10}}, kHookTag);
    auto object = addBox(scene(), "e1", {{100, 100}, {20, 20}});
    step();
    ASSERT_EQ(log, (Log{"begin h1-e1"}));

    const std::vector<std::pair<const char*, std::function<void(bool)>>> ways = {
        {"removed from the tree",
         [&](bool gone) { gone ? object->removeFromParent() : scene().addChild(object); }},
        {"disabled", [&](bool gone) { object->getPhysicsBody()->setEnabled(!gone); }},
        {"body detached", [&, body = RefPtr<PhysicsBody>(object->getPhysicsBody())](
                              bool gone) { object->setPhysicsBody(gone ? nullptr : body); }},
    };
    for (const auto& [what, setGone] : ways) {
        SCOPED_TRACE(what);
        log.clear();
        setGone(true);
        step(2);
        EXPECT_EQ(log, Log{});
        setGone(false);
        step();
        EXPECT_EQ(log, (Log{"begin h1-e1"}));
    }
}

TEST_F(PhysicsContactTest, HandlersMayRemoveNodesAndEventsForThemAreThenSkipped) {
    // The hook catches the first object reported and takes it off the map at once.
    auto hook = addBox(scene(), "h1", {{100, 100}, {10, 10}}, kHookTag);
    std::vector<RefPtr<Node>> objects = {addBox(scene(), "e1", {{100, 100}, {20, 20}}),
                                         addBox(scene(), "e2", {{105, 100}, {20, 20}})};
    auto catcher = PhysicsContactListener::create();
    catcher->onContactBegin = [](PhysicsContact& contact) {
        if (contact.getBodyA()->getName() == "h1") contact.getBodyB()->getNode()->removeFromParent();
        return false;
    };
    scene().addEventListener(catcher);
    objects.clear(); // only the tree (and, during the step, the world) holds them now
    step();
    // The logger (added first) saw h1-e1; the catcher then removed e1, so e1-e2 is skipped; h1-e2
    // comes next and the catcher removes e2 as well.
    EXPECT_EQ(log, (Log{"begin h1-e1", "begin h1-e2"}));
    EXPECT_EQ(scene().getChildren().size(), 1u);
    log.clear();
    step(2);
    EXPECT_EQ(log, Log{});
}

TEST_F(PhysicsContactTest, EveryContactListenerInTheTreeHearsEveryContact) {
    auto hiddenLayer = Node::create();
    hiddenLayer->setVisible(false);
    scene().addChild(hiddenLayer);
    addContactLogger(*hiddenLayer, "hidden layer: ");
    auto disabled = addContactLogger(scene(), "disabled: ");
    disabled->setEnabled(false);
    addBox(scene(), "a", {{0, 0}, {10, 10}});
    addBox(scene(), "b", {{5, 5}, {10, 10}});
    step();
    EXPECT_EQ(log, (Log{"hidden layer: begin a-b", "begin a-b"})) << "children before the node itself";
}

TEST_F(PhysicsContactTest, ContactStateIsPerSceneTree) {
    // Bodies outside the stepped scene (never added, or in a detached subtree) touch nothing.
    auto loose = Node::create();
    addBox(*loose, "x", {{0, 0}, {10, 10}});
    addBox(*loose, "y", {{0, 0}, {10, 10}});
    step();
    EXPECT_EQ(log, Log{});
    scene().addChild(loose);
    step();
    EXPECT_EQ(log, (Log{"begin x-y"}));
}

} // namespace
