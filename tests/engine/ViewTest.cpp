// The show-all mapping between window pixels and design points.

#include "engine/render/View.h"

#include "engine/backend/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::View;

constexpr Size kDesign{1280, 768};

struct ShowAllCase {
    const char* what;
    Size window;
    float scale;
    Rect viewport; // window pixels, origin top left
    Vec2 window1;  // a window point ...
    Vec2 design1;  // ... and the design point it shows
};

class ViewShowAllTest : public ::testing::TestWithParam<ShowAllCase> {};

TEST_P(ViewShowAllTest, ScalesUniformlyCentresAndMapsBothWays) {
    const ShowAllCase& c = GetParam();
    const View view(kDesign, c.window);
    EXPECT_FLOAT_EQ(view.getScale(), c.scale);
    EXPECT_EQ(view.getViewport(), c.viewport);

    const Vec2 design = view.windowToDesign(c.window1);
    EXPECT_NEAR(design.x, c.design1.x, 1e-3f);
    EXPECT_NEAR(design.y, c.design1.y, 1e-3f);
    const Vec2 back = view.designToWindow(c.design1);
    EXPECT_NEAR(back.x, c.window1.x, 1e-3f);
    EXPECT_NEAR(back.y, c.window1.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewShowAllTest,
    ::testing::Values(
        // top left of the window is the top left of the design area
        ShowAllCase{"ExactSize", {1280, 768}, 1, {0, 0, 1280, 768}, {0, 0}, {0, 768}},
        ShowAllCase{"ExactSizeBottomRight", {1280, 768}, 1, {0, 0, 1280, 768}, {1280, 768}, {1280, 0}},
        ShowAllCase{"HalfSize", {640, 384}, 0.5f, {0, 0, 640, 384}, {320, 192}, {640, 384}},
        // wider than 5:3 -> pillarbox: 1920 x 768 shows the area at scale 1, 320 px bars left and right
        ShowAllCase{"WideCentre", {1920, 768}, 1, {320, 0, 1280, 768}, {960, 384}, {640, 384}},
        ShowAllCase{"WideLeftBar", {1920, 768}, 1, {320, 0, 1280, 768}, {100, 700}, {-220, 68}},
        ShowAllCase{"WideRightBar", {1920, 768}, 1, {320, 0, 1280, 768}, {1900, 10}, {1580, 758}},
        // taller -> letterbox: 1280 x 1024 at scale 1, 128 px bars above and below
        ShowAllCase{"TallDesignCorner", {1280, 1024}, 1, {0, 128, 1280, 768}, {0, 896}, {0, 0}},
        ShowAllCase{"TallTopBar", {1280, 1024}, 1, {0, 128, 1280, 768}, {640, 64}, {640, 832}},
        ShowAllCase{"TallBottomBar", {1280, 1024}, 1, {0, 128, 1280, 768}, {640, 1000}, {640, -104}},
        // a phone-like 2400 x 1080: height limits, scale 1.40625, bars of 300 px
        ShowAllCase{"PhoneLandscape", {2400, 1080}, 1.40625f, {300, 0, 1800, 1080}, {300, 1080}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ViewTest, AnEmptyWindowShowsNothingAndMapsToTheOrigin) {
    const View view(kDesign, Size(0, 0));
    EXPECT_EQ(view.getScale(), 0);
    EXPECT_EQ(view.windowToDesign(Vec2(10, 10)), Vec2(0, 0));
}

TEST(ViewTest, ResizingRecomputesTheMapping) {
    View view(kDesign, Size(1280, 768));
    view.setWindowSize(Size(2560, 1536));
    EXPECT_FLOAT_EQ(view.getScale(), 2);
    EXPECT_EQ(view.windowToDesign(Vec2(2560, 0)), Vec2(1280, 768));
}

TEST(ViewTest, HeadlessWindowIsTheDesignAreaFlipped) {
    const engine::HeadlessBackend backend;
    EXPECT_EQ(backend.windowToDesign(Vec2(0, 0)), Vec2(0, 768));
    EXPECT_EQ(backend.windowToDesign(Vec2(1280, 768)), Vec2(1280, 0));
}

} // namespace
