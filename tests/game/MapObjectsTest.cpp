// A layer's map: building objects from entries, finding them by id, removing them, and their contacts.

#include "game/MapObjects.h"

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContactListener.h"
#include "game/Hook.h"
#include "tests/game/MatchFixture.h"

#include <gtest/gtest.h>

namespace {

class MapObjectsTest : public MatchFixture {
protected:
    // The base set-up registers the sprite sheets, so it runs before a test builds objects from
    // its map.
    void SetUp() override {
        MatchFixture::SetUp();
        layer = engine::Node::create();
        scene().addChild(layer);
    }

    engine::RefPtr<engine::Node> layer;
};

// Four entries go in and x5 makes no object, so the entry list holds 4 while the object list and
// the layer hold 3. Both c0 objects exist, and the lookup gives the one at 396,104, not the one at
// 815,109.
TEST_F(MapObjectsTest, BuildsKnownKindsInOrderAndFindsTheFirstOfAnId) {
    MapObjects map(*layer);
    map.saveMapData(convertMap("c0,396,104`x5,10,10`c0,815,109`e0,289,284`"));

    ASSERT_EQ(map.getEntries().size(), 4u);
    ASSERT_EQ(map.getObjects().size(), 3u) << "the entry of no kind is skipped";
    EXPECT_EQ(layer->getChildren().size(), 3u);
    for (const auto& obj : map.getObjects()) {
        EXPECT_EQ(obj->getParent(), layer.get());
        EXPECT_EQ(obj->getLocalZOrder(), MapObjects::kObjectDepth);
    }
    ASSERT_NE(map.getObject("c0"), nullptr);
    EXPECT_EQ(map.getObject("c0")->getPosition(), engine::Vec2(396, 104)) << "always the first c0";
    EXPECT_EQ(map.getObject("x5"), nullptr);
    EXPECT_EQ(map.getObject("e1"), nullptr);
}

// A save that appended would leave three objects here. The layer's child count is checked as well,
// because old nodes must leave the layer and not just the list.
TEST_F(MapObjectsTest, SavingAgainReplacesTheMap) {
    MapObjects map(*layer);
    map.saveMapData({"c0,1,1", "d0,2,2"});
    map.saveMapData({"e0,3,3"});
    ASSERT_EQ(map.getObjects().size(), 1u);
    EXPECT_EQ(layer->getChildren().size(), 1u);
    EXPECT_EQ(map.getEntries(), (std::vector<MObj>{{"e0", 3, 3}}));
    map.clear();
    EXPECT_TRUE(map.getObjects().empty() && map.getEntries().empty() && layer->getChildren().empty());
}

TEST_F(MapObjectsTest, RemovesMarkedObjectsFromLayerAndList) {
    MapObjects map(*layer);
    map.saveMapData({"c0,100,100", "c1,300,100", "c2,500,100"});
    // This reference keeps the object alive once the layer and the list have let it go, so its
    // parent and its membership can still be asked about below.
    engine::RefPtr<Obj> middle = map.getObject("c1");
    middle->setMarked();
    map.removeMarked();
    EXPECT_EQ(middle->getParent(), nullptr);
    ASSERT_EQ(map.getObjects().size(), 2u);
    EXPECT_EQ(map.getObjects()[0]->getId(), "c0");
    EXPECT_EQ(map.getObjects()[1]->getId(), "c2");
    EXPECT_EQ(map.getObject("c1"), nullptr);
    EXPECT_FALSE(map.contains(middle.get())) << "kept alive here, as a bomb's flight keeps its target";
    EXPECT_TRUE(map.contains(map.getObjects()[0].get()));
}

// A bone may be called "h1", like the first hook: contacts still tell them apart by tag.
TEST_F(MapObjectsTest, ContactOfHookAndObjectCarriesTagsAndNames) {
    MapObjects map(*layer);
    map.saveMapData({"h1,640,400", "c0,100,100"});
    auto hook = Hook::create("h1", PhysicsKind::FirstHook);
    // The hook sits 20 points above h1, close enough for the two to overlap in the first step,
    // while c0 is far from both.
    hook->setPosition(640, 420);
    layer->addChild(hook, 2);

    // One contact adds two pairs, body A and then body B, so the expected list also fixes that
    // there is a single contact and that the object (100) comes before the hook (300).
    std::vector<std::pair<int, std::string>> touched;
    auto listener = engine::PhysicsContactListener::create();
    listener->onContactBegin = [&](engine::PhysicsContact& contact) {
        for (engine::PhysicsBody* body : {contact.getBodyA(), contact.getBodyB()})
            touched.emplace_back(body->getTag(), body->getName());
        return true;
    };
    layer->addEventListener(listener);
    step();

    EXPECT_EQ(touched, (std::vector<std::pair<int, std::string>>{{100, "h1"}, {300, "h1"}}));
}

} // namespace
