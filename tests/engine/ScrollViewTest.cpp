// Scroll views: offsets clamped to the container's size, dragging through real touches (a tap does
// not scroll and still reaches what is behind), the upside-down container the chat list uses, and
// the clipping to the view on screen.

#include "engine/ui/ScrollView.h"

#include "engine/scene/LayerColor.h"
#include "tests/engine/PictureFiles.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace engine {
namespace {

// The lowest allowed vertical offset follows from this height: 580 minus the content height, or 0
// when the content is shorter.
constexpr Size kView(1280, 580);

// A view of 1280 x 580 at (0, 100) over a container 1022 wide and `contentHeight` high.
class ScrollViewTest : public testsupport::PictureFixture {
protected:
    RefPtr<ScrollView> addView(float contentHeight) {
        container = Node::create();
        container->setContentSize(Size(1022, contentHeight));
        view = ScrollView::create(kView, container);
        view->setPosition(0, 100);
        scene().addChild(view);
        return view;
    }

    // Steps a frame after each touch event, so the view handles them one by one. Moves are evenly
    // spaced and the last lands on `to`: from y 500 to 400 in 4 moves gives 475, 450, 425 and 400.
    // Releasing at the same point adds no movement.
    void drag(Vec2 from, Vec2 to, int moves) {
        touchDown(from.x, from.y);
        step();
        for (int i = 1; i <= moves; ++i) {
            const Vec2 at = from + (to - from) * (float(i) / float(moves));
            touchMove(at.x, at.y);
            step();
        }
        touchUp(to.x, to.y);
        step();
    }

    RefPtr<Node> container;
    RefPtr<ScrollView> view;
};

// An offset asked for and the one the view should keep, for a given content height.
struct OffsetCase {
    const char* name;
    float contentHeight;
    Vec2 asked;
    Vec2 kept;
};

class ScrollViewOffsetTest : public ScrollViewTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(ScrollViewOffsetTest, OffsetsAreClampedToTheContent) {
    const OffsetCase& c = GetParam();
    addView(c.contentHeight);
    view->setContentOffset(c.asked);
    EXPECT_EQ(view->getContentOffset(), c.kept);
    EXPECT_EQ(container->getPosition(), c.kept) << "the container sits at the offset";
}

// Content 1000 high in a view of 580 allows y from 580 - 1000 = -420, showing its top, to 0,
// showing its bottom. Content of 300 or 0 fits, so only 0 is left. The width of 1022 also fits
// into 1280, which pins x to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollViewOffsetTest,
    ::testing::Values(OffsetCase{"Zero", 1000, Vec2(0, 0), Vec2(0, 0)},
                      OffsetCase{"Inside", 1000, Vec2(0, -100), Vec2(0, -100)},
                      OffsetCase{"TopEdgeExactly", 1000, Vec2(0, -420), Vec2(0, -420)},
                      OffsetCase{"PastTheTop", 1000, Vec2(0, -500), Vec2(0, -420)},
                      OffsetCase{"PastTheBottom", 1000, Vec2(0, 50), Vec2(0, 0)},
                      OffsetCase{"NotSidewaysWhenVertical", 1000, Vec2(-30, -10), Vec2(0, -10)},
                      OffsetCase{"SmallContentRestsAtTheBottom", 300, Vec2(0, -100), Vec2(0, 0)},
                      OffsetCase{"EmptyContent", 0, Vec2(0, 200), Vec2(0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollViewTest, LimitsFollowTheContainerAfterUpdate) {
    addView(1000);
    view->setContentOffset(Vec2(0, -420));
    container->setContentSize(Size(1022, 700));
    // With a height of 700 the limit becomes 580 - 700 = -120, and the stored offset of -420 is
    // pulled back to it.
    view->updateLimits();
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -120));
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -120));
}

TEST_F(ScrollViewTest, DraggingMovesTheContentWithTheFingerWithinTheLimits) {
    addView(1000);
    // The whole 100 points count, including the part travelled before the drag was recognised.
    drag(Vec2(640, 500), Vec2(640, 400), 4);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -100));
    EXPECT_FALSE(view->isDragging());

    // From -100 a further 500 down would give -600, so the clamp holds it at -420.
    drag(Vec2(640, 600), Vec2(640, 100), 5);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -420)) << "held at the top of the content";
    // The 180 points of overshoot are forgotten: -420 + 60 = -360. Had they been kept, -600 + 60 =
    // -540 would still be clamped to -420.
    drag(Vec2(640, 200), Vec2(640, 260), 2);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -360)) << "and follows at once on the way back";
}

TEST_F(ScrollViewTest, SmallMovesAndTapsDoNotScrollAndStillReachWhatIsBehind) {
    addView(1000);
    int behind = 0;
    auto back = Node::create();
    back->setContentSize(Size(1280, 768));
    auto listener = TouchListener::create();
    // Returning true claims the touch, without which the end of it would not be reported here.
    listener->onTouchBegan = [&](const Touch&) { return true; };
    listener->onTouchEnded = [&](const Touch&) { ++behind; };
    back->addEventListener(listener);
    // The order of -1 puts this node behind the view, so the view gets its chance at the touch
    // first.
    scene().addChild(back, -1);

    // Moves exactly the threshold distance, which is not yet enough to start a drag.
    drag(Vec2(640, 400), Vec2(640, 400 - ScrollView::kDragThreshold), 2);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    tap(640, 400);
    step();
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    // One touch from the short drag and one from the tap.
    EXPECT_EQ(behind, 2) << "the view does not swallow";
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewOrWithTouchesOffDoNotScroll) {
    addView(1000);
    // The finger passes into the view at 680 on its way to 600; where the touch began is what
    // decides.
    drag(Vec2(640, 740), Vec2(640, 600), 3); // begins above the view (100 to 680)
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));

    view->setTouchEnabled(false);
    drag(Vec2(640, 500), Vec2(640, 300), 3);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, AnUpsideDownContainerFillsTheSameBox) {
    addView(1000);
    // With a centred anchor the half turn leaves the container in the same box, but its position
    // is no longer its bottom left corner. The offset must still place that corner, so the box
    // runs from y -100 to 900.
    container->setAnchorPoint(Vec2(0.5f, 0.5f));
    container->setRotation(180);
    view->setContentOffset(Vec2(0, -100));
    const Rect box = container->getBoundingBox(); // turned by 180 degrees: equal up to rounding
    EXPECT_NEAR(box.minX(), 0, 0.01f);
    EXPECT_NEAR(box.minY(), -100, 0.01f);
    EXPECT_NEAR(box.maxX(), 1022, 0.01f);
    EXPECT_NEAR(box.maxY(), 900, 0.01f);
    // A point near the container's top (y 990) is drawn near the view's bottom.
    const Vec2 onScreen = container->convertToWorldSpace(Vec2(10, 990));
    // Upside down, y 990 of 1000 is 10 above the box's bottom edge. The view's bottom at 100 plus
    // the offset of -100 puts that edge at 0, so the point is at 10.
    EXPECT_NEAR(onScreen.y, 100 - 100 + 10, 0.01f);
}

TEST_F(ScrollViewTest, OnlyTheViewIsDrawn) {
    addView(1000);
    auto fill = LayerColor::create(Color4B(0, 255, 0, 255));
    fill->setContentSize(Size(1022, 1000));
    container->addChild(fill);
    // The fill now spans screen y from 100 - 200 = -100 to 900. It would cover all four sample
    // points if the view did not clip to 100 to 680.
    view->setContentOffset(Vec2(0, -200));
    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(testsupport::looksLike(picture->at(500, 110), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(testsupport::looksLike(picture->at(500, 675), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(testsupport::looksLike(picture->at(500, 90), testsupport::kBackground)) << "below the view";
    EXPECT_TRUE(testsupport::looksLike(picture->at(500, 700), testsupport::kBackground)) << "above the view";
}

} // namespace
} // namespace engine
