// Drawing, checked on real screenshots: colour layers, textured quads (flip, rotation, tint),
// clipping, and the letterboxed view.

#include "engine/render/Renderer.h"

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/director/Director.h"
#include "engine/render/Texture.h"
#include "engine/render/View.h"
#include "engine/scene/LayerColor.h"
#include "tests/support/HeadlessFixture.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace {

using engine::Color4B;
using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

// A node drawing one texture over its whole content box.
class QuadNode : public engine::Node {
public:
    // The content size is fixed at 200 x 200 whatever the texture measures, so the 64-pixel
    // quadrant picture is stretched and each quadrant covers 100 x 100 points.
    explicit QuadNode(RefPtr<engine::Texture> texture) : texture_(std::move(texture)) {
        setContentSize(Size(200, 200));
    }
    void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override {
        // The empty first Rect stands for the whole texture, and the second is the target in the
        // node's own coordinates. Colour and opacity travel together as one tint, while position,
        // rotation and scale come in through nodeToWorld.
        renderer.drawQuad({texture_.get(), Rect(), Rect(Vec2(), getContentSize()),
                           Color4B(getColor(), getOpacity()), isFlippedX()},
                          nodeToWorld);
    }

private:
    RefPtr<engine::Texture> texture_;
};

// 64 x 64 pixels in four quadrants: red top left, green top right, blue bottom left, white bottom right.
RefPtr<engine::Texture> quadrants() {
    constexpr int kSide = 64;
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Column 32 is the first of the right half and row 32 the first of the bottom half.
            // Rows are appended from the top down, four bytes per pixel, which is why red comes
            // first in the data.
            const bool right = x >= kSide / 2;
            const bool bottom = y >= kSide / 2;
            const Color4B c = bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
            pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return engine::Texture::createWithPixels(kSide, kSide, pixels.data());
}

// Alpha is left out of the comparison. The tolerance of 3 per channel leaves room for rounding in
// blending and scaling.
bool near(Color4B a, Color4B b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// A macro rather than a function, so that a failure is reported at the line of the test that used
// it. The do/while makes it one statement. The coordinates are evaluated again when a failure is
// printed, so pass plain values without side effects.
#define EXPECT_COLOR(picture, x, y, colour)                                                                  \
    do {                                                                                                     \
        const Color4B got = (picture).at(x, y);                                                              \
        EXPECT_TRUE(near(got, colour)) << "at (" << (x) << ", " << (y) << "): " << int(got.r) << ","         \
                                       << int(got.g) << "," << int(got.b);                                   \
    } while (0)

class RendererTest : public testsupport::HeadlessFixture {};

TEST_F(RendererTest, ColourLayerUnderATexturedQuad) {
    scene().addChild(engine::LayerColor::create(Color4B(40, 80, 120, 255)));
    auto quad = engine::make<QuadNode>(quadrants());
    // With no anchor set, the position is the bottom left corner, so the quad covers 100 to 300 on
    // both axes. The four quadrant checks below sample 50 points either side of its middle at
    // (200, 200).
    quad->setPosition(100, 100);
    scene().addChild(quad);

    const auto picture = capture();
    // An assertion that stops the test, since the lines below dereference the picture.
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1280);
    EXPECT_EQ(picture->height, 768);
    // Two points outside the quad, near opposite corners of the screen: a layer created without a
    // size fills all of it.
    EXPECT_COLOR(*picture, 50, 50, Color4B(40, 80, 120, 255));
    EXPECT_COLOR(*picture, 1200, 700, Color4B(40, 80, 120, 255));
    // y is up: the texture's top row is at the top of the quad on screen
    EXPECT_COLOR(*picture, 150, 250, kRed);
    EXPECT_COLOR(*picture, 250, 250, kGreen);
    EXPECT_COLOR(*picture, 150, 150, kBlue);
    EXPECT_COLOR(*picture, 250, 150, kWhite);
}

// One way to place the quad. The four colours are named by where they are expected on screen, not
// by where they lie in the texture; `what` becomes part of the test's name and rotation is in
// degrees, clockwise.
struct QuadCase {
    const char* what;
    bool flipped;
    float rotation;
    Color4B topLeft, topRight, bottomLeft, bottomRight;
};

class RendererQuadTest : public testsupport::HeadlessFixture,
                         public ::testing::WithParamInterface<QuadCase> {};

TEST_P(RendererQuadTest, QuadrantsLandWhereTheTransformPutsThem) {
    const QuadCase& c = GetParam();
    auto quad = engine::make<QuadNode>(quadrants());
    // Turning about the centre keeps the box at 100 to 300 for multiples of 90 degrees, so the
    // same four sample points serve all the cases.
    quad->setAnchorPoint(Vec2(0.5f, 0.5f));
    quad->setPosition(200, 200);
    quad->setFlippedX(c.flipped);
    quad->setRotation(c.rotation);
    scene().addChild(quad);

    const auto picture = capture();
    ASSERT_TRUE(picture);
    EXPECT_COLOR(*picture, 150, 250, c.topLeft);
    EXPECT_COLOR(*picture, 250, 250, c.topRight);
    EXPECT_COLOR(*picture, 150, 150, c.bottomLeft);
    EXPECT_COLOR(*picture, 250, 150, c.bottomRight);
    // The box ends at x 300, so this point 20 points to its right must keep the clear colour.
    EXPECT_COLOR(*picture, 320, 200, kBlack);
}

// In the clockwise quarter turn the bottom left quadrant moves to the top left and the top left
// one to the top right, hence blue then red along the top.
INSTANTIATE_TEST_SUITE_P(Cases, RendererQuadTest,
                         ::testing::Values(QuadCase{"Plain", false, 0, kRed, kGreen, kBlue, kWhite},
                                           QuadCase{"Flipped", true, 0, kGreen, kRed, kWhite, kBlue},
                                           QuadCase{"Clockwise90", false, 90, kBlue, kRed, kWhite, kGreen},
                                           QuadCase{"Half turn", false, 180, kWhite, kBlue, kGreen, kRed}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             // GoogleTest does not accept spaces in parameter names, so "Half
                             // turn" becomes "Halfturn".
                             std::erase(name, ' ');
                             return name;
                         });

TEST_F(RendererTest, AQuadTurnedByAnOddAngleKeepsItsQuadrants) {
    auto quad = engine::make<QuadNode>(quadrants());
    quad->setAnchorPoint(Vec2(0.5f, 0.5f));
    quad->setPosition(200, 200);
    quad->setRotation(45); // quadrant centres, 70.7 points from the middle, now lie on the axes
    scene().addChild(quad);

    const auto picture = capture();
    ASSERT_TRUE(picture);
    // The red centre starts 50 left of and 50 above the middle. Turned clockwise by 45 degrees it
    // lies straight above, at about (200, 270.7).
    EXPECT_COLOR(*picture, 200, 270, kRed);
    EXPECT_COLOR(*picture, 270, 200, kGreen);
    EXPECT_COLOR(*picture, 200, 130, kWhite);
    EXPECT_COLOR(*picture, 130, 200, kBlue);
    // The turned quad is a diamond whose corners are 141.4 points from the middle. This point is
    // 90 across and 90 up, together 180, so it lies beyond the slanted edge.
    EXPECT_COLOR(*picture, 110, 290, kBlack); // a corner of the unturned box, now outside
}

TEST_F(RendererTest, TintAndOpacityBlendOverWhatIsBelow) {
    // White leaves the tint unchanged when the two are multiplied, so the expected colour depends
    // on tint and opacity alone.
    auto quad = engine::make<QuadNode>(engine::Texture::createSolid(4, 4, kWhite));
    quad->setColor(engine::Color3B{0, 255, 0});
    quad->setOpacity(128);
    scene().addChild(quad);
    auto invisible = engine::LayerColor::create(Color4B(255, 0, 0, 0)); // opacity 0 draws nothing
    // Added last and covering the screen, so any red it drew would show at both sample points, one
    // on the quad and one beside it.
    scene().addChild(invisible);

    const auto picture = capture();
    ASSERT_TRUE(picture);
    // Green 255 at opacity 128 over black gives 255 * 128 / 255 = 128.
    EXPECT_COLOR(*picture, 100, 100, Color4B(0, 128, 0, 255));
    EXPECT_COLOR(*picture, 300, 300, kBlack);
}

// All three quads share one texture within one frame, so a tint that leaked from one draw into
// another would turn up as a wrong colour.
TEST_F(RendererTest, OneTextureDrawnWithTwoTintsInAFrameKeepsBoth) {
    const auto white = engine::Texture::createSolid(4, 4, kWhite);
    for (const auto& [x, tint] :
         {std::pair{0.0f, engine::Color3B{255, 0, 0}}, std::pair{300.0f, engine::Color3B{0, 0, 255}}}) {
        auto quad = engine::make<QuadNode>(white);
        // The two upright quads cover x 0 to 200 and 300 to 500, and are sampled at 100 and 400.
        quad->setPosition(x, 0);
        quad->setColor(tint);
        scene().addChild(quad);
    }
    // the same again turned, which draws through the other path
    auto turned = engine::make<QuadNode>(white);
    turned->setAnchorPoint(Vec2(0.5f, 0.5f));
    turned->setPosition(800, 400);
    turned->setRotation(30);
    turned->setColor(engine::Color3B{0, 255, 0});
    scene().addChild(turned);

    const auto picture = capture();
    ASSERT_TRUE(picture);
    EXPECT_COLOR(*picture, 100, 100, kRed);
    EXPECT_COLOR(*picture, 400, 100, kBlue);
    // The centre of the turned quad, which stays put whatever the angle.
    EXPECT_COLOR(*picture, 800, 400, kGreen);
}

TEST_F(RendererTest, AMirroredAndScaledParentMirrorsTheQuad) {
    auto parent = engine::Node::create();
    parent->setPosition(400, 100);
    parent->setScaleX(-0.5f); // mirrored by scale, not by flip: the children follow
    parent->setScaleY(0.5f);
    // A child point x lands at 400 - 0.5 * x and y at 100 + 0.5 * y. The middle of the red
    // quadrant, (50, 150), therefore appears at (375, 175), and green, at x 150, appears at 325.
    parent->addChild(engine::make<QuadNode>(quadrants()));
    scene().addChild(parent);

    const auto picture = capture();
    ASSERT_TRUE(picture);
    // The 200-point quad is 100 points wide now, from x 300 to 400, mirrored left to right.
    EXPECT_COLOR(*picture, 325, 175, kGreen);
    EXPECT_COLOR(*picture, 375, 175, kRed);
    EXPECT_COLOR(*picture, 325, 125, kWhite);
    EXPECT_COLOR(*picture, 375, 125, kBlue);
    // To the right of the parent's position, where the quad would be if the mirroring were lost.
    EXPECT_COLOR(*picture, 425, 150, kBlack);
}

TEST_F(RendererTest, OpacityIsNotInheritedByChildren) {
    // The parent's own opacity is 0 and the child's is 255; if the two were multiplied, the child
    // would vanish too.
    auto parent = engine::LayerColor::create(Color4B(255, 0, 0, 0), Size(100, 100));
    auto child = engine::LayerColor::create(kBlue, Size(50, 50));
    parent->addChild(child);
    scene().addChild(parent);
    const auto picture = capture();
    ASSERT_TRUE(picture);
    EXPECT_COLOR(*picture, 25, 25, kBlue);
    // Inside the 100-point parent but outside the 50-point child, so it shows that the parent
    // itself drew nothing.
    EXPECT_COLOR(*picture, 75, 75, kBlack);
}

// Draws nested clip rectangles around a full-screen fill.
class ClippedFill : public engine::Node {
public:
    // The clips are set in visit, around the fills, and each push has its pop before the method
    // returns. A push left open would cut off whatever is drawn afterwards.
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentToWorld) override {
        renderer.pushClip(Rect(100, 100, 300, 300));
        renderer.pushClip(Rect(300, 0, 400, 200)); // overlaps the first only in x 300-400, y 100-200
        renderer.fillRect(Rect(0, 0, 1280, 768), parentToWorld, kGreen);
        renderer.popClip();
        // One pop has removed the inner clip, so this fill reaches the whole outer rectangle, x
        // and y 100 to 400, including the part already green.
        renderer.fillRect(Rect(0, 0, 1280, 768), parentToWorld, Color4B(255, 0, 0, 64));
        renderer.popClip();
        renderer.fillRect(Rect(1000, 600, 100, 100), parentToWorld, kWhite);
    }
};

TEST_F(RendererTest, NestedClipsIntersectAndPopRestores) {
    scene().addChild(engine::make<ClippedFill>());
    const auto picture = capture();
    ASSERT_TRUE(picture);
    // Red at opacity 64 adds 64 and leaves 255 * (255 - 64) / 255 = 191 of the green.
    EXPECT_COLOR(*picture, 350, 150, Color4B(64, 191, 0, 255)); // green, then faint red over it
    EXPECT_COLOR(*picture, 350, 50, kBlack);                    // inside the inner clip only
    EXPECT_COLOR(*picture, 150, 150, Color4B(64, 0, 0, 255));   // outer clip only: the faint red
    EXPECT_COLOR(*picture, 450, 450, kBlack);                   // outside both
    EXPECT_COLOR(*picture, 1050, 650, kWhite);                  // no clip left after the pops
}

TEST_F(RendererTest, AScreenshotThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
    // The folder does not exist, so the file cannot be created. The frame is still drawn and
    // counted, which is why one more step brings the frame count to 2.
    EXPECT_FALSE(screenshot("/nonexistent-folder/shot.png"));
    // Stops the test unless there is exactly one error, because the next line reads element 0.
    ASSERT_EQ(backend().screenshotErrors().size(), 1u);
    EXPECT_NE(backend().screenshotErrors()[0].find("/nonexistent-folder/shot.png"), std::string::npos);
    step();
    EXPECT_EQ(director().getFrameCount(), 2u);
}

TEST(RendererViewTest, LetterboxedViewKeepsTheBarsClear) {
    // A 1920 x 768 "window": the design area sits between 320-pixel bars.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1920, 768, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    {
        // The inner block ends the renderer's life before the surface is read and, further down,
        // freed: the software renderer draws straight into that surface.
        engine::Renderer renderer(SDL_CreateSoftwareRenderer(surface));
        // The heights match, so the scale is 1 and the spare width of 1920 - 1280 = 640 is split
        // into two bars of 320.
        const engine::View view(Size(1280, 768), Size(1920, 768));
        renderer.setView(view.designToWindowTransform(), Rect(0, 0, 1280, 768));
        renderer.clear(kBlack);
        // Wider than the design area: what falls in the bars is clipped away.
        renderer.fillRect(Rect(-500, 0, 2280, 768), engine::AffineTransform::identity(), kRed);
        // Ten points square at the design origin, which lands on window x 320 to 330 and on the
        // bottom ten rows.
        renderer.fillRect(Rect(0, 0, 10, 10), engine::AffineTransform::identity(), kGreen);
    }
    // Reads the surface directly, so y counts down from the top here, unlike in the screenshot
    // checks. Design (5, 5) is found at pixel (320 + 5, 768 - 5) = (325, 763).
    auto pixel = [surface](int x, int y) {
        const auto* p = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    // Without the clip the red fill would span window x -180 to 2100 and cover both bars.
    EXPECT_TRUE(near(pixel(100, 384), kBlack));
    EXPECT_TRUE(near(pixel(1800, 384), kBlack));
    EXPECT_TRUE(near(pixel(960, 384), kRed));
    EXPECT_TRUE(near(pixel(325, 763), kGreen)) << "design (0, 0) is the bottom left of the viewport";
    SDL_FreeSurface(surface);
}

TEST(TextureTest, KeepsItsPixelsAndAnswersOutsideWithTransparent) {
    const auto texture = quadrants();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getContentSize(), Size(64, 64));
    // getPixel counts rows from the top, as the pixel data does: (63, 0) is the top right corner
    // and (0, 63) the bottom left.
    EXPECT_EQ(texture->getPixel(63, 0), kGreen);
    EXPECT_EQ(texture->getPixel(0, 63), kBlue);
    // One column past the last, since valid x runs from 0 to 63.
    EXPECT_EQ(texture->getPixel(64, 0), Color4B(0, 0, 0, 0));
    // A null surface or a zero width gives a null texture rather than an empty one, so callers can
    // test the pointer.
    EXPECT_EQ(engine::Texture::createWithSurface(nullptr), nullptr);
    EXPECT_EQ(engine::Texture::createSolid(0, 4, kRed), nullptr);
}

TEST(TextureTest, ConvertsOtherPixelFormatsToRgba) {
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 3, 3, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(rgb, nullptr);
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 10, 20, 30));
    const auto texture = engine::Texture::createWithSurface(rgb); // takes the surface
    ASSERT_TRUE(texture);
    // RGB24 stores no alpha, so the conversion has to fill in 255.
    EXPECT_EQ(texture->getPixel(2, 2), Color4B(10, 20, 30, 255));
}

} // namespace
