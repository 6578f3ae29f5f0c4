// Skeleton figures: a small figure written into the test's folder, played through real frames —
// once and looping, frame boundaries on whole frames, restarts, refused names and tracks — and the
// broken files that must give an empty figure rather than a crash.

#include "engine/scene/SkeletonAnimation.h"

#include "tests/engine/PictureFiles.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <string>

namespace engine {
namespace {

// Writes a three-colour sheet, an atlas naming its squares and a JSON file of timed frames into a
// scratch folder, then loads them as a figure. The tests step the fixture's frames and check the
// frame index, or capture a picture and tell from a pixel's colour which square was drawn. Both
// parameterised suites start from the same good files: one varies the steps taken, the other
// spoils a file before loading. A figure advances only while it is in the scene, so the playing
// tests add it before stepping.
constexpr Color4B kRed(255, 0, 0, 255);
constexpr Color4B kGreen(0, 255, 0, 255);
constexpr Color4B kBlue(0, 0, 255, 255);

// A 60 x 20 sheet: red, green and blue squares of 20 points.
const char* const kAtlas = "# test figure\n"
                           "figure.png\n"
                           "\n"
                           "idle-0 0 0 20 20\n"
                           "idle-1 20 0 20 20\n"
                           "heavy pull 0 40 0 20 20\n";

// "idle": red 0.5 s then green 0.5 s; "heavy pull": blue 0.25 s.
const char* const kJson = R"({
  "width": 40, "height": 40,
  "animations": {
    "idle": [ { "image": "idle-0", "duration": 0.5 }, { "image": "idle-1", "duration": 0.5 } ],
    "heavy pull": [ { "image": "heavy pull 0", "duration": 0.25 } ]
  }
})";

class SkeletonAnimationTest : public testsupport::PictureFixture {
protected:
    // Runs before each test, parameterised ones included, so every case starts from a complete set
    // of files and a broken case has to spoil only one.
    void SetUp() override {
        PictureFixture::SetUp();
        // The colour bands must match the atlas rectangles: x 0 to 19 is red for idle-0, 20 to 39
        // green for idle-1, and 40 to 59 blue for the last square.
        testsupport::writePng(dir() / "figure.png", 60, 20, [](int x, int) {
            return x < 20 ? kRed : x < 40 ? kGreen : kBlue;
        });
        write("figure.atlas", kAtlas);
        write("figure.json", kJson);
    }

    std::filesystem::path dir() const { return scratch_.path(); }
    void write(const std::string& name, const std::string& text) {
        testsupport::writeText(dir() / name, text);
    }
    std::string path(const std::string& name) const { return (dir() / name).string(); }

    // Reads the files at the moment of the call, so a test that damages them must do it first. The
    // result is used without a null check because a failed load still gives a figure, one whose
    // isLoaded() is false. The returned reference keeps the figure alive after it leaves the
    // scene.
    RefPtr<SkeletonAnimation> addFigure() {
        auto figure = SkeletonAnimation::createWithJsonFile(path("figure.json"), path("figure.atlas"));
        figure->setPosition(640, 300); // bottom centre: drawn from (620, 300) to (660, 340)
        scene().addChild(figure);
        return figure;
    }
};

TEST_F(SkeletonAnimationTest, AFigureTakesItsSizeAndBottomCentreAndDrawsItsCurrentFrame) {
    auto figure = addFigure();
    ASSERT_TRUE(figure->isLoaded());
    // The size is the width and height of the JSON, not the 20 x 20 of the atlas squares.
    EXPECT_EQ(figure->getContentSize(), Size(40, 40));
    EXPECT_EQ(figure->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_TRUE(figure->hasAnimation("heavy pull"));

    auto before = capturePicture();
    ASSERT_TRUE(before);
    EXPECT_TRUE(testsupport::looksLike(before->at(640, 320), testsupport::kBackground))
        << "nothing before a play";

    // Names may hold spaces: the atlas line "heavy pull 0 40 0 20 20" has to give the image "heavy
    // pull 0" at x 40, y 0, which is the blue square.
    ASSERT_TRUE(figure->setAnimation(0, "heavy pull", true));
    auto playing = capturePicture();
    ASSERT_TRUE(playing);
    EXPECT_TRUE(testsupport::looksLike(playing->at(640, 320), kBlue));
    // Five points above the figure's top edge at 340, so the frame must not spill out of its box.
    EXPECT_TRUE(testsupport::looksLike(playing->at(640, 345), testsupport::kBackground));
}

// (frames stepped, frame shown, complete) after setAnimation("idle") at 60 frames a second.
struct TimingCase {
    const char* name;
    bool loop;
    int frames;
    // Index within the animation; a run played once stays on its last frame, 1, however long it is
    // stepped.
    std::size_t shown;
    // True only for a run played once to its full length; a loop is not complete even after ten
    // rounds.
    bool complete;
};

class SkeletonTimingTest : public SkeletonAnimationTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(SkeletonTimingTest, FramesChangeOnTheirBoundaries) {
    const TimingCase& c = GetParam();
    auto figure = addFigure();
    figure->setAnimation(0, "idle", c.loop);
    step(c.frames);
    EXPECT_EQ(figure->getCurrentFrameIndex(), c.shown);
    EXPECT_EQ(figure->isComplete(), c.complete);
    EXPECT_EQ(figure->getCurrentAnimationName(), "idle") << "a finished animation is still the one named";
}

// Each idle frame lasts 0.5 s, or 30 steps. After 29 steps (about 0.483 s) frame 0 still shows,
// and step 30 must show frame 1. At 60 a single run holds frame 1 and is complete, while a loop is
// back on frame 0; 90 is one round plus 30, so frame 1 again. Thirty additions of 1/60 need not
// sum to exactly 0.5 in floating point, so these cases catch a change that comes a frame late.
INSTANTIATE_TEST_SUITE_P(Cases, SkeletonTimingTest,
                         ::testing::Values(TimingCase{"OnceAtStart", false, 0, 0, false},
                                           TimingCase{"OnceJustBeforeTheBoundary", false, 29, 0, false},
                                           TimingCase{"OnceOnTheBoundary", false, 30, 1, false},
                                           TimingCase{"OnceAtTheEnd", false, 60, 1, true},
                                           TimingCase{"OnceLongAfter", false, 200, 1, true},
                                           TimingCase{"LoopWrapsAtTheEnd", true, 60, 0, false},
                                           TimingCase{"LoopSecondRound", true, 90, 1, false},
                                           TimingCase{"LoopManyRounds", true, 600, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkeletonAnimationTest, UnknownNamesAndOtherTracksKeepWhatPlays) {
    auto figure = addFigure();
    figure->setAnimation(0, "idle", true);
    // Moves on to frame 1, so that an unwanted restart would show as frame 0 below.
    step(30);
    EXPECT_FALSE(figure->setAnimation(0, "dance", false));
    // This animation exists, so the refusal can only come from the track number.
    EXPECT_FALSE(figure->setAnimation(1, "heavy pull", false));
    EXPECT_EQ(figure->findAnimation("dance"), nullptr);
    // A failed lookup may be passed straight on: the null pointer is refused and playback is left
    // alone.
    EXPECT_FALSE(figure->setAnimation(figure->findAnimation("dance"), false));
    EXPECT_EQ(figure->getCurrentAnimationName(), "idle");
    EXPECT_TRUE(figure->isLooping());
    EXPECT_EQ(figure->getCurrentFrameIndex(), 1u) << "not restarted";
}

// Found once and set again and again, as the miners do: the same as setting it by name.
TEST_F(SkeletonAnimationTest, SettingTheSameAnimationRestartsIt) {
    auto figure = addFigure();
    const SkeletonData::Animation* idle = figure->findAnimation("idle");
    ASSERT_NE(idle, nullptr);
    figure->setAnimation(0, "idle", false);
    // Leaves the run at 0.75 s, 15 steps into the second frame.
    step(45);
    EXPECT_TRUE(figure->setAnimation(idle, false));
    EXPECT_EQ(figure->getCurrentAnimationName(), "idle");
    EXPECT_EQ(figure->getCurrentFrameIndex(), 0u);
    // The restart must clear the time already spent too: with 15 steps carried over, 29 more would
    // make 44 and pass the boundary at 30.
    step(29);
    EXPECT_EQ(figure->getCurrentFrameIndex(), 0u);
}

TEST_F(SkeletonAnimationTest, AFigureMovedToAnotherParentKeepsPlaying) {
    auto figure = addFigure();
    figure->setAnimation(0, "idle", false);
    figure->removeFromParent(); // with cleanup, as screens rebuild
    scene().addChild(figure);
    // No step passed between the play and the move, so the full 30 are counted under the new
    // parent. If removal had stopped the updates for good, the index would still be 0.
    step(30);
    EXPECT_EQ(figure->getCurrentFrameIndex(), 1u);
}

TEST_F(SkeletonAnimationTest, AFigureOutOfTheSceneDoesNotAdvance) {
    auto figure = SkeletonAnimation::createWithJsonFile(path("figure.json"), path("figure.atlas"));
    figure->setAnimation(0, "idle", false);
    // Ten steps past the boundary at 30, so a figure that did advance would show frame 1.
    step(40);
    EXPECT_EQ(figure->getCurrentFrameIndex(), 0u);
}

// One fault each, written over the good files.
struct BrokenCase {
    const char* name;
    const char* file; // "figure.json" or "figure.atlas"; empty: the file is removed
    const char* text;
    // Can differ from the spoiled file: FrameOutsideTheSheet overwrites the atlas, yet the message
    // has to name figure.json.
    const char* blamed; // the file the message names
};

class BrokenSkeletonTest : public SkeletonAnimationTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSkeletonTest, GivesAnEmptyFigureThatDrawsNothing) {
    const BrokenCase& c = GetParam();
    if (std::string(c.text).empty())
        std::filesystem::remove(dir() / c.file);
    else
        write(c.file, c.text);

    std::string error;
    // Loads the data directly first, because this call hands back the error text; addFigure() then
    // loads the same broken files again through the figure.
    EXPECT_EQ(SkeletonData::load(path("figure.json"), path("figure.atlas"), &error), nullptr);
    EXPECT_NE(error.find(c.blamed), std::string::npos) << error;

    auto figure = addFigure();
    EXPECT_FALSE(figure->isLoaded());
    EXPECT_FALSE(figure->setAnimation(0, "idle", true));
    EXPECT_EQ(figure->getCurrentAnimationName(), "");
    // Stepping and drawing with no frames at all must do no harm.
    step(10);
    auto picture = capturePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(testsupport::looksLike(picture->at(640, 320), testsupport::kBackground));
}

// ZeroDuration uses an image the atlas lists and ImageNotInAtlas a valid duration, so each of the
// two is refused for its own fault alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSkeletonTest,
    ::testing::Values(
        BrokenCase{"MissingJson", "figure.json", "", "figure.json"},
        BrokenCase{"MissingAtlas", "figure.atlas", "", "figure.atlas"},
        BrokenCase{"MissingSheet", "figure.png", "", "figure.png"},
        BrokenCase{"NotJson", "figure.json", "{ width: ", "figure.json"},
        BrokenCase{"NoSize", "figure.json", R"({"animations": {}})", "figure.json"},
        BrokenCase{
            "ZeroDuration", "figure.json",
            R"({"width": 40, "height": 40, "animations": {"idle": [{"image": "idle-0", "duration": 0}]}})",
            "figure.json"},
        BrokenCase{"ImageNotInAtlas", "figure.json",
                   R"({"width": 40, "height": 40, "animations": {"idle": [{"image": "x", "duration": 1}]}})",
                   "figure.json"},
        BrokenCase{"EmptyAnimation", "figure.json",
                   R"({"width": 40, "height": 40, "animations": {"idle": []}})", "figure.json"},
        BrokenCase{"MalformedAtlasLine", "figure.atlas", "figure.png\nidle-0 0 0 twenty 20\n",
                   "figure.atlas"},
        BrokenCase{"FrameOutsideTheSheet", "figure.atlas",
                   "figure.png\nidle-0 50 0 20 20\nidle-1 0 0 20 20\n", "figure.json"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace engine
