// Menus through real frames and the real touch dispatch: which item a touch presses and activates,
// moving off and back, menus that must claim nothing, the tinted pressed look on screen, and toggles.

#include "engine/ui/Menu.h"

#include "engine/assets/SpriteFrameCache.h"
#include "engine/director/Director.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/MenuItemToggle.h"
#include "tests/engine/PictureFiles.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace engine {
namespace {

// Serves as both the tint handed to the button and the pixel colour expected on screen. The two
// agree because the button's texture is pure white: 255 times 193 / 255 is 193.
constexpr Color3B kPressedTint{193, 193, 193};

// The 100 x 50 size fixes the touch areas, so the coordinates in the tests depend on it. An item
// centred on (200, 200) covers x 150 to 250 and y 175 to 225.
RefPtr<Sprite> solid(Color4B colour) {
    return Sprite::createWithTexture(Texture::createSolid(100, 50, colour).get());
}

// Two 100 x 50 buttons: "a" centred on (200, 200), "b" on (400, 200); `activated` records the names.
class MenuTest : public testsupport::PictureFixture {
protected:
    // The base set-up comes first because the scene is needed here. The items are positioned in
    // the menu's space, and the tests touch the same numbers on screen, so the menu has to stay
    // unmoved and unscaled.
    void SetUp() override {
        PictureFixture::SetUp();
        a = addItem("a", Vec2(200, 200));
        b = addItem("b", Vec2(400, 200));
        menu = Menu::createWithItems({a, b});
        scene().addChild(menu);
    }

    // White is the normal picture and blue the pressed one. The callback keeps its own copy of the
    // name, since it runs long after this call has returned.
    RefPtr<MenuItemImage> addItem(const std::string& name, Vec2 position) {
        auto item = MenuItemImage::create(solid(Color4B(255, 255, 255, 255)), solid(Color4B(0, 0, 255, 255)),
                                          [this, name](Ref*) { activated.push_back(name); });
        item->setPosition(position);
        return item;
    }

    // A full-screen listener behind the menu, to see what the menu lets through.
    void addListenerBehind() {
        auto behind = Node::create();
        behind->setContentSize(Size(1280, 768));
        auto listener = TouchListener::create();
        // Counts each touch that gets this far and claims it by returning true. A count of 0
        // therefore means that something in front swallowed the touch.
        listener->onTouchBegan = [this](const Touch&) {
            ++beginsBehind;
            return true;
        };
        behind->addEventListener(listener);
        // The order of -1 puts the listener below the menu, so the menu is asked first.
        scene().addChild(behind, -1);
    }

    RefPtr<MenuItemImage> a, b;
    RefPtr<Menu> menu;
    std::vector<std::string> activated;
    int beginsBehind = 0;
};

// One input event; the gesture test runs one frame after each of them.
struct TouchStep {
    InputEvent::Type type;
    float x, y;
};

// A gesture and the exact list of names it must leave in `activated`. An empty list means that no
// callback may run.
struct GestureCase {
    const char* name;
    std::vector<TouchStep> steps;
    std::vector<std::string> activated;
};

class MenuGestureTest : public MenuTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(MenuGestureTest, ActivatesTheItemTheTouchIsReleasedOn) {
    // A frame follows every event, so down, move and up are handled one at a time and never arrive
    // together in a single frame.
    for (const TouchStep& s : GetParam().steps) {
        if (s.type == InputEvent::Type::TouchDown) touchDown(s.x, s.y);
        if (s.type == InputEvent::Type::TouchMove) touchMove(s.x, s.y);
        if (s.type == InputEvent::Type::TouchUp) touchUp(s.x, s.y);
        step();
    }
    EXPECT_EQ(activated, GetParam().activated);
    // Checked for each gesture, also those that activate nothing: no item may stay pressed once
    // the finger is up.
    EXPECT_EQ(menu->getPressedItem(), nullptr);
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
}

constexpr auto kDown = InputEvent::Type::TouchDown;
constexpr auto kMove = InputEvent::Type::TouchMove;
constexpr auto kUp = InputEvent::Type::TouchUp;

// Item "a" spans (150, 175) to (250, 225), so the edge case goes down on one corner and up on the
// opposite one, and both count as inside. Item "b" starts at x 350, which leaves (300, 200) in the
// gap. A touch that begins there is not the menu's, so sliding onto "a" afterwards presses
// nothing, while a touch that began on "a" may slide on to "b".
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuGestureTest,
    ::testing::Values(
        GestureCase{"Tap", {{kDown, 200, 200}, {kUp, 200, 200}}, {"a"}},
        GestureCase{"EdgeOfTheItemCounts", {{kDown, 150, 175}, {kUp, 250, 225}}, {"a"}},
        GestureCase{"MovedOffAndReleased", {{kDown, 200, 200}, {kMove, 200, 300}, {kUp, 200, 300}}, {}},
        GestureCase{"MovedOffAndBack",
                    {{kDown, 200, 200}, {kMove, 200, 300}, {kMove, 210, 205}, {kUp, 210, 205}},
                    {"a"}},
        GestureCase{"SlidToTheOtherItem", {{kDown, 200, 200}, {kMove, 400, 200}, {kUp, 400, 200}}, {"b"}},
        GestureCase{"BeganOffEveryItem", {{kDown, 300, 200}, {kMove, 200, 200}, {kUp, 200, 200}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, PressingShowsThePressedPictureUntilRelease) {
    touchDown(200, 200);
    step();
    EXPECT_EQ(menu->getPressedItem(), a.get());
    EXPECT_TRUE(a->getSelectedImage()->isVisible());
    EXPECT_FALSE(a->getNormalImage()->isVisible());
    // At y 400 the touch is well above the item's top edge at 225, but it is still down, so the
    // picture must change back before any release.
    touchMove(200, 400);
    step();
    EXPECT_TRUE(a->getNormalImage()->isVisible()) << "moving off shows the normal picture again";
    touchUp(200, 400);
    step();
    EXPECT_TRUE(a->getNormalImage()->isVisible());
}

TEST_F(MenuTest, APressedFrameButtonIsDrawnTinted) {
    SpriteFrameCache& frames = Director::getInstance().getSpriteFrameCache();
    auto texture = Texture::createSolid(80, 40, Color4B(255, 255, 255, 255));
    // The frame has to be in the cache before the button is created, because the button finds it
    // by name.
    frames.addSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, 80, 40)), "menu-test-button.png");
    // One frame serves both looks, and only the tint tells pressed from normal. That is why the
    // test reads pixels instead of asking which image is visible.
    auto button = MenuItemImage::createWithSpriteFrameName("menu-test-button.png", kPressedTint);
    button->setPosition(640, 500);
    // A child added after the menu was created must be pressable just like the items passed to
    // createWithItems.
    menu->addChild(button);
    EXPECT_EQ(button->getContentSize(), Size(80, 40));

    touchDown(640, 500);
    auto pressed = capturePicture();
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(testsupport::looksLike(pressed->at(640, 500), Color4B(kPressedTint, 255)));
    touchUp(640, 500);
    auto released = capturePicture();
    ASSERT_TRUE(released);
    EXPECT_TRUE(testsupport::looksLike(released->at(640, 500), Color4B(255, 255, 255, 255)));
}

// The first tap lands on "a" and must stop at the menu. The second, at (800, 600), is outside both
// items, so the count rises from 0 to exactly 1.
TEST_F(MenuTest, AnEnabledMenuSwallowsTheTouchesItClaims) {
    addListenerBehind();
    tap(200, 200);
    step();
    EXPECT_EQ(beginsBehind, 0);
    tap(800, 600);
    step();
    EXPECT_EQ(beginsBehind, 1) << "a touch on no item goes on to what is behind";
}

// `silence` is a plain function pointer, so a case may only use a lambda without captures. All it
// needs comes in as arguments: the menu, item "a" and the running scene.
struct SilentCase {
    const char* name;
    void (*silence)(Menu& menu, MenuItem& item, Node& scene);
};

class SilentMenuTest : public MenuTest, public ::testing::WithParamInterface<SilentCase> {};

// An empty `activated` alone would not be enough, since a menu could claim the touch and then
// ignore it. The count behind shows that it was let go at its beginning.
TEST_P(SilentMenuTest, ClaimsNothingAndActivatesNothing) {
    addListenerBehind();
    GetParam().silence(*menu, *a, scene());
    tap(200, 200);
    step();
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(beginsBehind, 1) << "the touch went on to the listener behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SilentMenuTest,
    ::testing::Values(SilentCase{"DisabledMenu", [](Menu& m, MenuItem&, Node&) { m.setEnabled(false); }},
                      SilentCase{"InvisibleMenu", [](Menu& m, MenuItem&, Node&) { m.setVisible(false); }},
                      SilentCase{"InvisibleParent",
                                 [](Menu& m, MenuItem&, Node& scene) {
                                     // Takes a reference before removeFromParent gives up the
                                     // tree's one, and provides the handle that addChild needs
                                     // below.
                                     RefPtr<Menu> keep(&m);
                                     auto parent = Node::create();
                                     m.removeFromParent();
                                     parent->addChild(keep);
                                     // The menu's own visible flag stays true here, so the menu
                                     // has to take its ancestors into account.
                                     parent->setVisible(false);
                                     scene.addChild(parent);
                                 }},
                      SilentCase{"DisabledItem", [](Menu&, MenuItem& i, Node&) { i.setEnabled(false); }},
                      SilentCase{"InvisibleItem", [](Menu&, MenuItem& i, Node&) { i.setVisible(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The item must be released inside setEnabled itself, as no frame runs before the check. The later
// touch up then finds no press to finish. Enabling the menu again and tapping shows that the
// broken-off touch left nothing behind.
TEST_F(MenuTest, DisablingDuringATouchReleasesWithoutActivating) {
    touchDown(200, 200);
    step();
    menu->setEnabled(false);
    EXPECT_FALSE(a->isSelected());
    touchUp(200, 200);
    step();
    EXPECT_TRUE(activated.empty());

    menu->setEnabled(true);
    tap(200, 200);
    step();
    EXPECT_EQ(activated, std::vector<std::string>{"a"});
}

// The callback drops both the tree's and the fixture's reference to the menu while the menu is
// still handling the touch, so the menu has to survive until that handling ends. The item and its
// closure live on through `a`. The second tap checks that the removed menu gets no more touches.
TEST_F(MenuTest, ACallbackMayRemoveItsOwnMenu) {
    a->setCallback([this](Ref*) {
        menu->removeFromParent();
        menu.reset();
        activated.push_back("closed");
    });
    tap(200, 200);
    step();
    EXPECT_EQ(activated, std::vector<std::string>{"closed"});
    tap(200, 200);
    step(); // nothing left to press
}

// --- toggles ---

TEST_F(MenuTest, AToggleStepsThroughItsItemsThenCallsBack) {
    // Holds the index read inside each callback. The toggle moves on before it calls back, so
    // these are the new indices, not the ones that were tapped.
    std::vector<std::size_t> seen;
    auto on = MenuItemImage::create(solid(Color4B(0, 255, 0, 255)), nullptr);
    auto off = MenuItemImage::create(solid(Color4B(255, 0, 0, 255)), nullptr);
    RefPtr<MenuItemToggle> toggle;
    // The order of the list sets the indices: `on` is 0 and is shown first, `off` is 1. The sender
    // passed to the callback is the toggle, not the item shown, which is what makes the cast
    // valid.
    toggle = MenuItemToggle::create(
        [&](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
        {on, off});
    toggle->setPosition(640, 600);
    menu->addChild(toggle);
    EXPECT_EQ(toggle->getContentSize(), Size(100, 50));
    EXPECT_EQ(toggle->getSelectedItem(), on.get());

    for (int i = 0; i < 3; ++i) {
        tap(640, 600);
        step();
    }
    // From index 0 the three taps lead to 1, then past the end back to 0, then to 1 again.
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 0, 1}));
    // Index 1 is shown now, so `off` is the toggle's child and `on` has been taken out of the
    // tree. The local handle keeps `on` alive meanwhile.
    EXPECT_EQ(off->getParent(), toggle.get()) << "only the shown item is drawn";
    EXPECT_EQ(on->getParent(), nullptr);

    toggle->setSelectedIndex(0);
    toggle->setSelectedIndex(7); // no such item: ignored
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(seen.size(), 3u) << "setting the index runs no callback";

    toggle->setEnabled(false);
    tap(640, 600);
    step();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u) << "a disabled toggle does not turn";
    // Disabling the toggle reaches the item it shows, which is `on` since the index was set back
    // to 0.
    EXPECT_FALSE(on->isEnabled());
}

TEST_F(MenuTest, PressingAToggleShowsThePressedLookOfItsShownItem) {
    auto on = MenuItemImage::create(solid(Color4B(0, 255, 0, 255)), solid(Color4B(0, 0, 255, 255)));
    auto off = MenuItemImage::create(solid(Color4B(255, 0, 0, 255)), solid(Color4B(0, 0, 255, 255)));
    // The empty callback is deliberate: a toggle must turn without one.
    auto toggle = MenuItemToggle::create({}, {on, off});
    toggle->setPosition(640, 600);
    menu->addChild(toggle);
    touchDown(640, 600);
    step();
    EXPECT_TRUE(on->getSelectedImage()->isVisible());
    touchUp(640, 600);
    step();
    // The release switches from `on` to `off`, so the press must be taken off `on` even though it
    // is no longer the item shown.
    EXPECT_FALSE(on->isSelected());
    EXPECT_FALSE(off->isSelected()) << "the newly shown item starts released";
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
}

} // namespace
} // namespace engine
