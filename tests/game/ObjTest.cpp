// Map objects: kinds, pictures, weights, contact boxes, flags and the hook-following step.

#include "game/Obj.h"

#include "common/game/ObjKinds.h"
#include "engine/physics/PhysicsBody.h"
#include "tests/game/MatchFixture.h"

#include <gtest/gtest.h>

namespace {

// One row of expectations: the kind letter that starts an id, the picture whose size the object
// must have, and its weight.
struct KindCase {
    char letter;
    const char* frame;
    float weight;
};

// Letters run without a gap from 'a' to 'o', so 'p' is the first one past the end. The five bags
// 'k' to 'o' share one picture and weight and differ only by letter.
constexpr KindCase kKinds[] = {
    {'a', "stone-2.png", 9.0f}, {'b', "stone-1.png", 8.5f}, {'c', "gold-1.png", 9.0f},
    {'d', "gold-2.png", 8.0f},  {'e', "gold-3.png", 6.5f},  {'f', "diamond.png", 6.0f},
    {'g', "skull.png", 5.0f},   {'h', "bone.png", 5.0f},    {'i', "jewelry.png", 6.0f},
    {'j', "TNT.png", 1.0f},     {'k', "bag.png", 6.0f},     {'l', "bag.png", 6.0f},
    {'m', "bag.png", 6.0f},     {'n', "bag.png", 6.0f},     {'o', "bag.png", 6.0f},
};

class ObjTest : public MatchFixture {};

TEST_F(ObjTest, EveryKindLetterHasItsPictureWeightAndBox) {
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.letter);
        // Digits follow the letter, as in "a12": the type must come out as "a" alone, while the id
        // and the body's name keep the whole text.
        const std::string id = std::string(1, kind.letter) + "12";
        auto obj = Obj::create(id, {300, 200}, true);
        ASSERT_TRUE(obj);
        EXPECT_EQ(obj->getType(), std::string(1, kind.letter));
        EXPECT_TRUE(obj->isType(std::string(1, kind.letter)));
        EXPECT_EQ(obj->getId(), id);
        EXPECT_FLOAT_EQ(obj->getWeight(), kind.weight);
        EXPECT_EQ(obj->getContentSize(), frameSize(kind.frame));
        EXPECT_EQ(obj->getPosition(), engine::Vec2(300, 200));
        engine::PhysicsBody* body = obj->getPhysicsBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->getTag(), 100);
        EXPECT_EQ(body->getName(), id);
        // The contact box has to cover the full picture, so a change of picture size also changes
        // what a hook can touch.
        EXPECT_EQ(body->getBoxSize(), obj->getContentSize());
        // The game server referees shots with the shared kind sizes: they must be the picture's.
        EXPECT_EQ(engine::Size(findObjKind(kind.letter)->width, findObjKind(kind.letter)->height),
                  obj->getContentSize());
    }
}

TEST_F(ObjTest, BodilessCopyAndUnknownKinds) {
    auto copy = Obj::create("c0", {10, 20}, false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getPhysicsBody(), nullptr);
    // The ids sit on the edges of the valid range: empty, the letter after 'o', the last letter,
    // an upper-case one, a digit first, and the backtick, which is the character just before 'a'.
    for (const char* id : {"", "p0", "z1", "A1", "0c", "`c"})
        EXPECT_FALSE(Obj::create(id, {0, 0}, true)) << id;
    EXPECT_EQ(copy->getResource("cc"), nullptr);
    EXPECT_EQ(copy->getResource(""), nullptr);
    EXPECT_EQ(copy->getResource("x"), nullptr);
    EXPECT_FLOAT_EQ(copy->getWeight(), 9.0f) << "a failed lookup keeps the weight";
}

TEST_F(ObjTest, PracticeValuesRaiseOnlyGoldWithTheSolution) {
    const auto gold = findObjKind('c');
    ASSERT_TRUE(gold);
    // With the solution, gold 'c' rises by 30 percent, 600 * 1.3 = 780.
    EXPECT_EQ(gold->practiceValue, 600);
    EXPECT_EQ(gold->solutionValue, 780);
    EXPECT_EQ(findObjKind('e')->solutionValue, 130);
    EXPECT_EQ(findObjKind('f')->solutionValue, 1000);
    EXPECT_FALSE(findObjKind('p'));
    EXPECT_FALSE(findObjKindOfId(""));
}

TEST_F(ObjTest, FlagsStartClearAndOnlyEverSet) {
    // Two of the four flags are set below and the other two must stay clear, which shows that they
    // are independent. A catcher of -1 means that no seat has the object.
    auto obj = Obj::create("h1", {0, 0}, true);
    EXPECT_FALSE(obj->isCatched() || obj->isPulled() || obj->isMarked() || obj->isKilled());
    EXPECT_EQ(obj->getCatcher(), -1);
    EXPECT_FLOAT_EQ(obj->getFollowY(), -1.0f);
    obj->setCatched();
    obj->setPulled();
    obj->setCatcher(1);
    EXPECT_TRUE(obj->isCatched() && obj->isPulled());
    EXPECT_FALSE(obj->isMarked() || obj->isKilled());
    EXPECT_EQ(obj->getCatcher(), 1);
}

TEST_F(ObjTest, HangsUnderTheHookUntilTheHookReachesFollowY) {
    auto obj = Obj::create("d0", {600, 212}, true);
    // Until hangFromHook is called, an update with a hook position must leave the object where the
    // map put it.
    obj->update(engine::Vec2(100, 100));
    EXPECT_EQ(obj->getPosition(), engine::Vec2(600, 212)) << "not following yet";

    obj->hangFromHook(-30.0f, 593.0f);
    // The anchor moves to the top centre, so the object hangs and turns from the point where the
    // hook holds it.
    EXPECT_EQ(obj->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
    EXPECT_FLOAT_EQ(obj->getRotation(), -30.0f);
    EXPECT_TRUE(obj->isPulled());

    // The object is kept 20 below the hook: 300 gives 280, and 592.5 gives 572.5. Half a unit
    // short of the follow height of 593 it still only moves.
    obj->update(engine::Vec2(620, 300));
    EXPECT_EQ(obj->getPosition(), engine::Vec2(620, 280));
    obj->update(engine::Vec2(630, 592.5f));
    EXPECT_EQ(obj->getPosition(), engine::Vec2(630, 572.5f));
    EXPECT_FALSE(obj->isMarked());

    obj->update(engine::Vec2(640, 593));
    EXPECT_TRUE(obj->isKilled());
    EXPECT_TRUE(obj->isMarked());
    EXPECT_EQ(obj->getPosition(), engine::Vec2(630, 572.5f)) << "taken away, not moved";
}

} // namespace
