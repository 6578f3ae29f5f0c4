// Sprites and nine-slice sprites: the size they take from their picture, what they draw where (read
// back from a headless screenshot), and the empty sprite a missing picture gives.

#include "engine/scene/Sprite.h"

#include "engine/assets/SpriteFrameCache.h"
#include "engine/director/Director.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scale9Sprite.h"
#include "tests/engine/PictureFiles.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace engine {
namespace {

using testsupport::kBackground;
using testsupport::looksLike;

constexpr Color4B kRed(255, 0, 0, 255);
constexpr Color4B kGreen(0, 255, 0, 255);
constexpr Color4B kBlue(0, 0, 255, 255);
constexpr Color4B kWhite(255, 255, 255, 255);

// A width x height texture whose pixel (x, y), origin top left, is colourAt(x, y).
RefPtr<Texture> makeTexture(int width, int height, Color4B (*colourAt)(int x, int y, int w, int h)) {
    // Pixels are appended row by row from the top, four bytes each in the order red, green, blue,
    // alpha, so the buffer ends up width * height * 4 bytes long.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color4B c = colourAt(x, y, width, height);
            pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
        }
    return Texture::createWithPixels(width, height, pixels.data());
}

// Red top left, green top right, blue bottom left, white bottom right.
RefPtr<Texture> quadrants(int width, int height) {
    // The lambda captures nothing because makeTexture takes a plain function pointer; the size
    // reaches it through w and h instead.
    return makeTexture(width, height, [](int x, int y, int w, int h) {
        // The halves use integer division. A 40 x 20 picture has red in columns 0 to 19 and rows 0
        // to 9; with an odd size the extra column or row goes to the right or bottom half.
        const bool right = x >= w / 2, bottom = y >= h / 2;
        return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
    });
}

class SpriteTest : public testsupport::PictureFixture {};

// Image rows count down from the top, while scene and screenshot points count up from the bottom.
// With its anchor at the lower left corner the sprite covers x 100 to 140 and y 100 to 120, so y =
// 115 falls in the upper half of the image and y = 105 in the lower. The two background probes lie
// 5 points past the right and top edges.
TEST_F(SpriteTest, APictureDrawsUprightAtOnePointPerPixel) {
    auto sprite = Sprite::createWithTexture(quadrants(40, 20).get());
    EXPECT_EQ(sprite->getContentSize(), Size(40, 20));
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(100, 100);
    scene().addChild(sprite);

    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(looksLike(picture->at(110, 115), kRed)) << "the image's top row is at the sprite's top";
    EXPECT_TRUE(looksLike(picture->at(130, 115), kGreen));
    EXPECT_TRUE(looksLike(picture->at(110, 105), kBlue));
    EXPECT_TRUE(looksLike(picture->at(130, 105), kWhite));
    EXPECT_TRUE(looksLike(picture->at(145, 110), kBackground));
    EXPECT_TRUE(looksLike(picture->at(110, 125), kBackground));
}

// The three sprites are 40 wide and start 100 apart, so they cannot overlap and one screenshot
// serves them all.
TEST_F(SpriteTest, FlipMirrorsThePictureInPlaceAndTintAndOpacityColourIt) {
    auto flipped = Sprite::createWithTexture(quadrants(40, 20).get());
    flipped->setAnchorPoint(Vec2(0, 0));
    flipped->setPosition(100, 100);
    flipped->setFlippedX(true);
    auto tinted = Sprite::createWithTexture(quadrants(40, 20).get());
    tinted->setAnchorPoint(Vec2(0, 0));
    tinted->setPosition(200, 100);
    // A tint multiplies channel by channel. White gives 255 * 128 / 255 = 128 for red, 255 for
    // green and 64 for blue, while pure red keeps only its red channel, at 128.
    tinted->setColor(Color3B{128, 255, 64});
    auto faded = Sprite::createWithTexture(quadrants(40, 20).get());
    faded->setAnchorPoint(Vec2(0, 0));
    faded->setPosition(300, 100);
    faded->setOpacity(128);
    for (const auto& sprite : {flipped, tinted, faded})
        scene().addChild(sprite);

    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(looksLike(picture->at(110, 115), kGreen)) << "flipped: green comes to the left";
    EXPECT_TRUE(looksLike(picture->at(130, 115), kRed));
    EXPECT_TRUE(looksLike(picture->at(145, 110), kBackground)) << "a flip does not move the sprite";
    EXPECT_TRUE(looksLike(picture->at(230, 105), Color4B(128, 255, 64, 255))) << "white times the tint";
    EXPECT_TRUE(looksLike(picture->at(210, 115), Color4B(128, 0, 0, 255))) << "red times the tint";
    // Opacity 128 lets about half of the red through: 255 * 128 / 255 = 128, with nothing added by
    // the black behind it.
    EXPECT_TRUE(looksLike(picture->at(310, 115), Color4B(128, 0, 0, 255))) << "half opaque over black";
}

// The sheet has three 10-pixel bands, red, green and blue, and the frame is the middle one. A
// rectangle that is off by a few pixels, or sampling that reaches beyond it, would therefore show
// a wrong colour.
TEST_F(SpriteTest, AFrameSpriteShowsOnlyItsRectangleAtTheFramesSize) {
    testsupport::TempDirectory folder;
    ASSERT_TRUE(testsupport::writePng(folder.path() / "sheet.png", 30, 10,
                                      [](int x, int) { return x < 10 ? kRed : (x < 20 ? kGreen : kBlue); }));
    testsupport::writeText(
        folder.path() / "sheet.plist",
        R"(<frames image="sheet.png"><frame name="middle.png" x="10" y="0" w="10" h="10"/></frames>)");
    // The list goes into the director's own frame cache because createWithSpriteFrameName looks
    // names up there. It has to be loaded before the sprite is created, or the sprite would come
    // out empty.
    ASSERT_TRUE(
        director().getSpriteFrameCache().addSpriteFramesWithFile((folder.path() / "sheet.plist").string()));

    auto sprite = Sprite::createWithSpriteFrameName("middle.png");
    EXPECT_EQ(sprite->getContentSize(), Size(10, 10));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f)) << "a sprite is centred on its position";
    sprite->setPosition(200, 200);
    // Ten pixels at scale 4 make 40 points, so the sprite covers 180 to 220 on both axes around
    // its centre.
    sprite->setScale(4);
    scene().addChild(sprite);

    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    // Each source pixel is now 4 points wide, so 183 and 217 fall in the outermost green pixels,
    // where red or blue from the neighbours would show first. The probes at 176 and 224 lie 4
    // points outside.
    for (float x : {183.0f, 200.0f, 217.0f})
        EXPECT_TRUE(looksLike(picture->at(x, 200), kGreen)) << x;
    EXPECT_TRUE(looksLike(picture->at(176, 200), kBackground)) << "neighbouring frames stay out";
    EXPECT_TRUE(looksLike(picture->at(224, 200), kBackground));
}

// The rectangle is given in image pixels from the top left, so (20, 0, 20, 10) is exactly the
// green quadrant. Drawn at (100, 100) it covers 100 to 120 by 100 to 110, and the green probes sit
// 2 points in from two opposite corners.
TEST_F(SpriteTest, TextureRectPicksAPartAndTakesItsSize) {
    auto sprite = Sprite::createWithTexture(quadrants(40, 20).get(), Rect(20, 0, 20, 10));
    EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(100, 100);
    scene().addChild(sprite);

    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(looksLike(picture->at(102, 102), kGreen));
    EXPECT_TRUE(looksLike(picture->at(118, 108), kGreen));
    EXPECT_TRUE(looksLike(picture->at(122, 105), kBackground));
}

TEST_F(SpriteTest, AMissingPictureGivesAnEmptySpriteThatDrawsNothing) {
    auto fromSheet = Sprite::createWithSpriteFrameName("no-such-frame.png");
    auto fromFile = Sprite::create("drawable/textures/no-such-texture.png");
    auto fromNull = Sprite::createWithTexture(nullptr);
    auto emptied = Sprite::createWithTexture(quadrants(40, 20).get());
    // Setting a null frame on a sprite that already had a picture must clear both the texture and
    // the size, which leaves it like the sprites that never had one.
    emptied->setSpriteFrame(nullptr);
    auto nine = Scale9Sprite::createWithSpriteFrameName("no-such-frame.png", Rect(1, 1, 1, 1));
    nine->setContentSize(Size(80, 80));

    for (const RefPtr<Sprite>& sprite : {fromSheet, fromFile, fromNull, emptied}) {
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->getTexture(), nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
        // The sprites get a real size after the zero size has been checked. Otherwise the
        // background probe would pass merely because there was no area to draw. Centred on (100,
        // 100), they surround the probed point.
        sprite->setContentSize(Size(80, 80));
        sprite->setPosition(100, 100);
        scene().addChild(sprite);
    }
    nine->setPosition(100, 100);
    scene().addChild(nine);

    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(looksLike(picture->at(100, 100), kBackground));
}

// A 30 x 30 picture of 10-pixel cells: each cell its own colour, so every slice can be told apart.
Color4B cellColour(int column, int row) {
    // Red encodes the column and green the row, each in the steps 40, 120 and 200. Column 1, row 2
    // gives (120, 200, 200), and neighbouring cells differ by 80 in at least one channel, far
    // enough apart to be told from each other.
    return Color4B(static_cast<std::uint8_t>(40 + 80 * column), static_cast<std::uint8_t>(40 + 80 * row), 200,
                   255);
}
RefPtr<Texture> cells() {
    return makeTexture(30, 30, [](int x, int y, int, int) { return cellColour(x / 10, y / 10); });
}

class Scale9SpriteTest : public testsupport::PictureFixture {};

// The rectangle marks the stretchable centre, which leaves 10-pixel caps on every side. At 200 x
// 100 the caps keep their 10 points and the middle grows to 180 x 80. The sprite covers x 100 to
// 300 and y 100 to 200.
TEST_F(Scale9SpriteTest, CornersKeepTheirSizeAndTheCentreStretches) {
    auto nine = Scale9Sprite::createWithTexture(cells().get(), Rect(10, 10, 10, 10));
    EXPECT_EQ(nine->getContentSize(), Size(30, 30));
    nine->setContentSize(Size(200, 100));
    nine->setAnchorPoint(Vec2(0, 0));
    nine->setPosition(100, 100);
    scene().addChild(nine);

    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    struct Probe {
        float x, y;
        int column, row; // cell of the picture expected there (row 0 = top)
    };
    // The last two probes tell slicing from plain scaling. Scaling the whole picture would make
    // the left column about 67 points wide, so x = 112 would still show column 0.
    const Probe probes[] = {
        {105, 195, 0, 0}, {200, 195, 1, 0}, {295, 195, 2, 0}, // top: corners 10 high and wide
        {105, 150, 0, 1}, {200, 150, 1, 1}, {295, 150, 2, 1}, // middle band: 80 high
        {105, 105, 0, 2}, {200, 105, 1, 2}, {295, 105, 2, 2}, // bottom
        {112, 150, 1, 1}, {288, 112, 1, 1},                   // just past the 10-point caps
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(looksLike(picture->at(p.x, p.y), cellColour(p.column, p.row))) << p.x << ", " << p.y;
    EXPECT_TRUE(looksLike(picture->at(305, 150), kBackground));
}

// The width of 10 is shared equally by the two caps and leaves no middle column, so column 0 meets
// column 2 at x = 105. The height of 40 still has room for both caps and a middle band, which is
// where y = 120 falls.
TEST_F(Scale9SpriteTest, TooSmallASizeShrinksTheCornersToFit) {
    auto nine = Scale9Sprite::createWithTexture(cells().get(), Rect(10, 10, 10, 10));
    nine->setContentSize(Size(10, 40)); // narrower than the two 10-pixel caps together
    nine->setAnchorPoint(Vec2(0, 0));
    nine->setPosition(100, 100);
    scene().addChild(nine);

    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(looksLike(picture->at(102, 120), cellColour(0, 1))) << "left cap, 5 wide";
    EXPECT_TRUE(looksLike(picture->at(108, 120), cellColour(2, 1))) << "right cap, 5 wide";
    EXPECT_TRUE(looksLike(picture->at(102, 137), cellColour(0, 0)));
    EXPECT_TRUE(looksLike(picture->at(112, 120), kBackground)) << "nothing spills past the size";
}

// Without a rectangle the 30-pixel picture is cut at 10 and 20. At 90 x 90 the caps stay 10 wide
// and the centre spans 110 to 180. The probe at x = 115 proves this: a picture scaled evenly would
// still show its left column up to 130.
TEST_F(Scale9SpriteTest, NoInsetsStretchTheMiddleThird) {
    auto nine = Scale9Sprite::createWithTexture(cells().get());
    nine->setPreferredSize(Size(90, 90));
    nine->setAnchorPoint(Vec2(0, 0));
    nine->setPosition(100, 100);
    scene().addChild(nine);

    const auto picture = capturePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(looksLike(picture->at(105, 185), cellColour(0, 0)));
    EXPECT_TRUE(looksLike(picture->at(145, 145), cellColour(1, 1)));
    EXPECT_TRUE(looksLike(picture->at(115, 145), cellColour(1, 1)));
    EXPECT_TRUE(looksLike(picture->at(185, 105), cellColour(2, 2)));
}

} // namespace
} // namespace engine
