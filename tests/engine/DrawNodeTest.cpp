// Draw nodes (thick segments with round or flat ends, rectangles, polygons) and clipping rectangles,
// checked on the pixels of a headless screenshot.

#include "engine/scene/DrawNode.h"

#include "engine/render/Texture.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/PictureFiles.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace engine {
namespace {

using testsupport::kBackground;
using testsupport::looksLike;

// Places shapes at known coordinates, captures the scene once per test and compares single pixels
// with the colour expected there or with the background. The scene has to be filled before
// capturePicture() runs, because the probes read that one picture and not the live nodes.
// ASSERT_TRUE on the picture ends a test before a failed capture could be read. The y axis points
// up, and probes keep a point or more away from an edge so that smoothing there cannot decide the
// result. The clipping tests use the same fixture with a square larger than their clip.
constexpr Color4B kRope(12, 26, 31, 255);
constexpr Color4B kYellow(250, 220, 10, 255);

class DrawNodeTest : public testsupport::PictureFixture {};

// With radius 6 the line at y = 100 covers y 94 to 106, so 104.5 is inside and 108 is outside. A
// round end adds the radius to the length: the segment ending at x = 300 reaches 306, which covers
// 304 but not 308. A Butt end stops at 300, so 304 on the second line is background.
TEST_F(DrawNodeTest, ASegmentIsTwiceItsRadiusThickWithTheEndsItWasAskedFor) {
    auto round = DrawNode::create();
    round->drawSegment(Vec2(100, 100), Vec2(300, 100), 6, kYellow);
    auto flat = DrawNode::create();
    flat->drawSegment(Vec2(100, 200), Vec2(300, 200), 6, kYellow, SegmentCap::Butt);
    auto slanted = DrawNode::create();
    slanted->drawSegment(Vec2(500, 100), Vec2(600, 200), 4, Color4F{1, 0, 0, 1});
    scene().addChild(round);
    scene().addChild(flat);
    scene().addChild(slanted);

    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    struct Probe {
        float x, y;
        bool covered;
        const char* what;
    };
    const Probe probes[] = {
        {200, 100, true, "on the line"},
        {200, 104.5f, true, "inside the radius"},
        {200, 108, false, "past the radius"},
        {304, 100, true, "inside the round cap"},
        {308, 100, false, "past the cap"},
        {96, 100, true, "the start has a cap too"},
        {200, 204.5f, true, "flat: inside"},
        {304, 200, false, "flat: nothing past the end"},
        {96, 200, false, "flat: nor before the start"},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(looksLike(picture->at(p.x, p.y), p.covered ? kYellow : kBackground)) << p.what;
    EXPECT_TRUE(looksLike(picture->at(550, 150), Color4B(255, 0, 0, 255))) << "a diagonal, given in Color4F";
    EXPECT_TRUE(looksLike(picture->at(560, 140), kBackground)) << "7 points off a 4-radius diagonal";
}

// The node is in the scene before anything is drawn into it, so shapes added or cleared later must
// still show up in the next picture. The old line at x = 100 has to vanish and the new one at x =
// 400 has to appear; without clear() a rope redrawn each frame would pile up its earlier
// positions.
TEST_F(DrawNodeTest, ClearForgetsEveryShapeSoARopeCanBeRedrawnEachFrame) {
    auto rope = DrawNode::create();
    scene().addChild(rope);
    rope->drawSegment(Vec2(100, 100), Vec2(100, 300), 3, kRope);
    rope->clear();
    EXPECT_EQ(rope->getShapeCount(), 0u);
    rope->drawSegment(Vec2(400, 100), Vec2(400, 300), 3, kRope);

    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(looksLike(picture->at(100, 200), kBackground));
    EXPECT_TRUE(looksLike(picture->at(400, 200), kRope));
}

// The probe (520, 250) lies inside the triangle's bounding box but outside its slanted left edge,
// which is at x = 575 when y = 250, so filling the box instead of the shape would fail. At opacity
// 128 the grey of 200 becomes 200 * 128 / 255, about 100.
TEST_F(DrawNodeTest, RectanglesAndPolygonsFillAndTheNodesOpacityFadesThem) {
    auto shapes = DrawNode::create();
    shapes->drawSolidRect(Vec2(300, 300), Vec2(100, 100), kYellow); // corners in any order
    const std::vector<Vec2> triangle = {Vec2(500, 100), Vec2(700, 100), Vec2(600, 300)};
    shapes->drawPolygon(triangle, Color4B(0, 0, 255, 255), 4, Color4B(255, 255, 255, 255));
    auto faded = DrawNode::create();
    faded->drawSolidRect(Vec2(800, 100), Vec2(900, 200), Color4B(200, 200, 200, 255));
    faded->setOpacity(128);
    scene().addChild(shapes);
    scene().addChild(faded);

    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(looksLike(picture->at(200, 200), kYellow));
    EXPECT_TRUE(looksLike(picture->at(305, 200), kBackground));
    EXPECT_TRUE(looksLike(picture->at(600, 150), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(looksLike(picture->at(600, 100), Color4B(255, 255, 255, 255))) << "the border";
    EXPECT_TRUE(looksLike(picture->at(520, 250), kBackground));
    EXPECT_TRUE(looksLike(picture->at(850, 150), Color4B(100, 100, 100, 255)));
}

// The local end (50, 0) is doubled to 100 points and turned downwards, so the line runs from (640,
// 384) to (640, 284) and covers y = 300. Had the rotation been ignored, it would run right to x =
// 740 and cover the second probe at x = 700.
TEST_F(DrawNodeTest, AShapeFollowsItsNodesTransform) {
    auto holder = Node::create();
    holder->setPosition(640, 384);
    holder->setRotation(90); // clockwise: the node's +x points down the screen
    holder->setScale(2);
    auto line = DrawNode::create();
    line->drawSegment(Vec2(0, 0), Vec2(50, 0), 2, kYellow, SegmentCap::Butt);
    holder->addChild(line);
    scene().addChild(holder);

    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(looksLike(picture->at(640, 300), kYellow)) << "100 points below the holder";
    EXPECT_TRUE(looksLike(picture->at(700, 384), kBackground));
}

// A solid 200 x 200 picture in a clipping rectangle, so what is visible is exactly the clip.
RefPtr<Sprite> bigSquare(Color4B colour) {
    // The temporary that owns the texture ends with this statement, so the sprite has to keep its
    // own hold on it.
    auto sprite = Sprite::createWithTexture(Texture::createSolid(200, 200, colour).get());
    // The position is the sprite's centre, so the square spans -75 to 125 on both axes and
    // overlaps a 50 x 50 clip at the origin on all four sides.
    sprite->setPosition(25, 25);
    return sprite;
}

class ClippingRectangleNodeTest : public testsupport::PictureFixture {};

// The clip covers 300 to 350 on both axes, and the probes sit two points inside or outside its
// edges. The outside ones still lie under the square, so background there can only come from
// clipping. In the unclipped node (900, 400) is the local point (100, 100), beyond the region but
// within the square.
TEST_F(ClippingRectangleNodeTest, ChildrenShowOnlyInsideTheRegion) {
    auto clip = ClippingRectangleNode::create(Rect(0, 0, 50, 50));
    clip->setPosition(300, 300);
    clip->addChild(bigSquare(kYellow));
    auto unclipped = ClippingRectangleNode::create(Rect(0, 0, 50, 50));
    unclipped->setClippingEnabled(false);
    unclipped->setPosition(800, 300);
    unclipped->addChild(bigSquare(kYellow));
    scene().addChild(clip);
    scene().addChild(unclipped);

    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(looksLike(picture->at(302, 302), kYellow));
    EXPECT_TRUE(looksLike(picture->at(348, 348), kYellow));
    for (Vec2 outside : {Vec2(352, 325), Vec2(298, 325), Vec2(325, 352), Vec2(325, 298)})
        EXPECT_TRUE(looksLike(picture->at(outside), kBackground)) << outside.x << ", " << outside.y;
    EXPECT_TRUE(looksLike(picture->at(900, 400), kYellow)) << "clipping switched off";
}

// The two regions overlap in x 160 to 220 and y 160 to 200. Each outside probe lies in exactly one
// of them: (155, 180) and (190, 155) are in the outer region only, (225, 180) and (190, 205) in
// the inner only. A nested clip that replaced its parent's instead of narrowing it would therefore
// show yellow at two of these points.
TEST_F(ClippingRectangleNodeTest, TheRegionIsInTheNodesOwnSpaceAndNestedClipsIntersect) {
    auto scaled = Node::create();
    scaled->setPosition(100, 100);
    scaled->setScale(2);
    auto outer = ClippingRectangleNode::create(Rect(10, 0, 50, 50));    // world x 120..220, y 100..200
    auto inner = ClippingRectangleNode::create(Rect(30, 30, 100, 100)); // world x 160..360, y 160..360
    inner->addChild(bigSquare(kYellow));
    outer->addChild(inner);
    scaled->addChild(outer);
    scene().addChild(scaled);

    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(looksLike(picture->at(165, 165), kYellow));
    EXPECT_TRUE(looksLike(picture->at(215, 195), kYellow));
    for (Vec2 outside : {Vec2(155, 180), Vec2(225, 180), Vec2(190, 155), Vec2(190, 205)})
        EXPECT_TRUE(looksLike(picture->at(outside), kBackground)) << outside.x << ", " << outside.y;
}

// The rectangle is added after the clip node and lies far outside its 10 x 10 region, so it would
// disappear if the clip stayed in force once its children were drawn. The probe at (50, 50) is
// under the square but outside the region, which shows that the clip was really active.
TEST_F(ClippingRectangleNodeTest, ANodeDrawnAfterTheClipIsNotClipped) {
    auto clip = ClippingRectangleNode::create(Rect(0, 0, 10, 10));
    clip->addChild(bigSquare(kYellow));
    scene().addChild(clip);
    auto after = DrawNode::create();
    after->drawSolidRect(Vec2(500, 500), Vec2(600, 600), kRope);
    scene().addChild(after);

    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(looksLike(picture->at(550, 550), kRope));
    EXPECT_TRUE(looksLike(picture->at(50, 50), kBackground));
}

} // namespace
} // namespace engine
