// The hook, rope, aiming laser and bomb sprites; the laser finds the objects along a shot line.

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContactListener.h"
#include "game/Bomb.h"
#include "game/Hook.h"
#include "game/Laze.h"
#include "game/MapObjects.h"
#include "game/Rope.h"
#include "tests/game/MatchFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

// Creates each part of the hook gear by itself and checks properties such as its size, anchor, tag
// or position right away. Two tests go further: the rope is put in the scene and judged by the
// colours of captured pictures, and the laser shares a layer with map objects while a contact
// listener keeps the set of names it touches. Contacts change when step() runs, so each look at
// that set follows one.
class HookPartsTest : public MatchFixture {};

TEST_F(HookPartsTest, HookHangsByItsTopWithANamedBox) {
    for (auto [name, kind, tag] :
         {std::tuple{"h1", PhysicsKind::FirstHook, 300}, std::tuple{"h2", PhysicsKind::SecondHook, 400}}) {
        auto hook = Hook::create(name, kind);
        EXPECT_EQ(hook->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
        EXPECT_EQ(hook->getContentSize(), frameSize("hookl.png"));
        ASSERT_NE(hook->getPhysicsBody(), nullptr);
        EXPECT_EQ(hook->getPhysicsBody()->getTag(), tag);
        EXPECT_EQ(hook->getPhysicsBody()->getName(), name);
        EXPECT_EQ(hook->getPhysicsBody()->getBoxSize(), hook->getContentSize());
    }
}

TEST_F(HookPartsTest, RopeShowsOneLineAtATimeAndIsDrawn) {
    auto rope = Rope::create({12, 26, 31}, 3);
    EXPECT_FALSE(rope->isShown());
    rope->draw(engine::Vec2(640, 593), engine::Vec2(600, 500));
    rope->draw(engine::Vec2(640, 593), engine::Vec2(640, 300));
    EXPECT_TRUE(rope->isShown());
    EXPECT_EQ(rope->getTo(), engine::Vec2(640, 300));
    scene().addChild(rope);

    auto picture = capture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->at(640, 400), engine::Color4B(12, 26, 31, 255));
    EXPECT_EQ(picture->at(642.5f, 400), engine::Color4B(12, 26, 31, 255)) << "3 points each side";
    EXPECT_NE(picture->at(646, 400), engine::Color4B(12, 26, 31, 255));
    // At y = 530 the first line passes about x = 612.9, less than 3 points from this spot, so a
    // leftover of it would show here.
    EXPECT_NE(picture->at(610, 530), engine::Color4B(12, 26, 31, 255)) << "the earlier line is gone";

    rope->clear();
    picture = capture();
    ASSERT_TRUE(picture);
    EXPECT_NE(picture->at(640, 400), engine::Color4B(12, 26, 31, 255));
}

TEST_F(HookPartsTest, BombIsTheThrownBombPictureAtFourFifths) {
    auto bomb = Bomb::create(engine::Vec2(700, 600));
    EXPECT_EQ(bomb->getContentSize(), frameSize("ic-throw-bomb.png"));
    EXPECT_FLOAT_EQ(bomb->getScale(), 0.8f);
    EXPECT_EQ(bomb->getPosition(), engine::Vec2(700, 600));
}

// The laser hangs from its root turned like the hook; it touches what lies along that line only, and
// turned out of the field it touches nothing.
TEST_F(HookPartsTest, LaserTouchesTheObjectsAlongItsLine) {
    auto layer = engine::Node::create();
    scene().addChild(layer);
    MapObjects map(*layer);
    const float angle = 30.0f;
    const engine::Vec2 root(640, 593);
    // Zero degrees points straight down and the turn is clockwise: at 30 this is about (-0.5,
    // -0.87), so the near object lies close to (540, 420) and the far one close to (415, 203).
    const engine::Vec2 along(-std::sin(engine::degreesToRadians(angle)),
                             -std::cos(engine::degreesToRadians(angle)));
    const engine::Vec2 near = root + along * 200.0f, far = root + along * 450.0f;
    // e1 is straight below the root, where an unturned laser would reach it; d0 lies off to the
    // other side.
    map.saveMapData({"e0," + std::to_string(int(near.x)) + "," + std::to_string(int(near.y)),
                     "c0," + std::to_string(int(far.x)) + "," + std::to_string(int(far.y)), "d0,900,300",
                     "e1,640,300"});

    auto laze = Laze::create(57);
    EXPECT_EQ(laze->getContentSize(), engine::Size(57, 1280));
    EXPECT_EQ(laze->getOpacity(), 0);
    EXPECT_EQ(laze->getPhysicsBody()->getTag(), 200);
    EXPECT_EQ(laze->getPhysicsBody()->getName(), "lz");
    laze->setRootPosition(root);
    laze->setRotation(angle);
    layer->addChild(laze);

    std::set<std::string> touching;
    auto listener = engine::PhysicsContactListener::create();
    listener->onContactBegin = [&](engine::PhysicsContact& contact) {
        // The map object is body A and the laser body B in these contacts, which is why names are
        // taken from A.
        EXPECT_EQ(contact.getBodyB()->getTag(), 200);
        touching.insert(contact.getBodyA()->getName());
        return true;
    };
    listener->onContactSeparate = [&](engine::PhysicsContact& contact) {
        touching.erase(contact.getBodyA()->getName());
    };
    layer->addEventListener(listener);
    step();
    EXPECT_EQ(touching, (std::set<std::string>{"e0", "c0"}));

    // Hung at the top edge and turned by 180 degrees the laser points up, away from the objects;
    // the step then reports the separations that empty the set.
    laze->inviPosition();
    EXPECT_FLOAT_EQ(laze->getRotation(), 180.0f);
    EXPECT_FLOAT_EQ(laze->getPosition().y, 768.0f);
    step();
    EXPECT_TRUE(touching.empty());

    // Moved away by hand first, so that resetPosition() has something to undo; the stored root is
    // unaffected by setPosition().
    laze->setPosition(0, 0);
    laze->resetPosition();
    EXPECT_EQ(laze->getPosition(), root);
    EXPECT_EQ(laze->getRootPosition(), root);
}

} // namespace
