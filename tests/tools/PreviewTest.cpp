// The map preview as `oremarsh --tool preview` runs it: the map laid out two seconds after the tool
// starts, a first sweep straight away, taps restarting it, and the scan text at the end of each sweep.
// Most cases use a small map whose objects sit where the sweep's edge cases happen.

#include "common/game/MapLayout.h"
#include "common/game/PracticeMaps.h"
#include "engine/director/Director.h"
#include "game/Hook.h"
#include "game/PhysicsKind.h"
#include "tests/tools/ToolFixture.h"
#include "tools/MapPreview.h"
#include "tools/ToolScene.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <rapidjson/document.h>

namespace {

// Drives the preview frame by frame and checks its laser sweep against objects at known places.
// The laser turns one degree a frame, so a number of steps is also an angle. SetUp boots the tool;
// a case that wants the small map calls useFixtureMap before waitForMap, and frames are counted
// from the moment waitForMap returns. Finished sweeps arrive as JSON text in toolResults(), which
// parseScan turns into records to compare with distances worked out here from kRoot. The preview
// keeps its records from one sweep to the next until it is hidden, so later results depend on
// earlier sweeps.
const engine::Vec2 kRoot{924, 593}; // the laser's root: the right-hand miner's hook rest point
constexpr int kSweepFrames = 180;   // 89 down to -90, one degree a frame
constexpr int kLayOutFrameLimit = 200;

// c0 lies straight below the root; e10 down and to the left; e2 just under the root's level to the
// right, so the laser still touches it when the sweep ends at -90; g0 above the root's level, out of
// the laser's reach (a hook body lies over it).
const std::string kFixtureMap = "c0,924,300`e10,700,300`e2,1100,590`g0,300,720`";

// Works in double because the results are compared with EXPECT_DOUBLE_EQ. For e10 at 700,300 the
// offsets are -224 and -293, which gives about 368.8.
double distanceFromRoot(float x, float y) {
    return std::hypot(double(x) - kRoot.x, double(y) - kRoot.y);
}

// A scan text read back: id -> record.
std::map<std::string, MObjRec> parseScan(const std::string& text, std::vector<std::string>* order = nullptr) {
    // The map sorts by id and keeps one record per id, so it cannot show the order of the rows or
    // a repeated id; `order` takes the ids as they come in the text.
    std::map<std::string, MObjRec> records;
    rapidjson::Document scan;
    scan.Parse(text.c_str());
    EXPECT_TRUE(scan.IsArray()) << text;
    if (!scan.IsArray()) return records;
    for (const auto& row : scan.GetArray()) {
        // A row is the id, the angle where contact began, the angle where it ended, and the
        // distance.
        EXPECT_TRUE(row.IsArray() && row.Size() == 4 && row[0].IsString() && row[1].IsInt() &&
                    row[2].IsInt() && row[3].IsNumber())
            << text;
        if (!(row.IsArray() && row.Size() == 4 && row[0].IsString())) continue;
        const std::string id = row[0].GetString();
        records[id] = MObjRec{id, row[1].GetInt(), row[2].GetInt(), row[3].GetDouble()};
        if (order) order->push_back(id);
    }
    return records;
}

class PreviewTest : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        bootTool(DevTool::Preview);
    }

    GameLayerTest& preview() { return static_cast<GameLayerTest&>(toolScene().getScreen()); }

    // Steps until the map is laid out (its first sweep then starts by itself); fails otherwise.
    void waitForMap() {
        // Stops on the frame in which objects first appear, while the laser is still at its start
        // angle. Later counts rely on this: 100 steps from 90 give -10.
        for (int frame = 0; frame < kLayOutFrameLimit && preview().getMap().getObjects().empty(); ++frame)
            step();
        ASSERT_FALSE(preview().getMap().getObjects().empty()) << "the map was never laid out";
    }

    // Call before waitForMap, since the layout has to be chosen by the time the map is laid out.
    // The hook sits 25 points above g0, close enough to overlap it, so a contact without the laser
    // is there to be ignored.
    void useFixtureMap() {
        preview().setLayouts({kFixtureMap});
        preview().setLayoutIndex(0);
        auto hook = Hook::create(std::string(kFirstHookName), PhysicsKind::FirstHook);
        hook->setPosition(300, 745);
        preview().addChild(hook);
    }

    // Needs a laid-out map that holds `id`, so call it after waitForMap.
    Obj& object(const std::string& id) {
        Obj* obj = preview().getMap().getObject(id);
        EXPECT_NE(obj, nullptr) << id;
        return *obj;
    }
};

TEST_F(PreviewTest, TheFirstSweepListsEveryObjectWithItsAnglesAndDistance) {
    useFixtureMap();
    waitForMap();
    EXPECT_EQ(preview().getSweepAngle(), GameLayerTest::kSweepStart);
    // 179 steps bring the laser from 90 to -89; the next one reaches -90 and ends the sweep.
    step(kSweepFrames - 1);
    EXPECT_TRUE(toolResults().empty()) << "a sweep takes 180 frames";
    step();
    ASSERT_EQ(toolResults().size(), 1u);
    EXPECT_EQ(preview().getSweepAngle(), GameLayerTest::kSweepIdle);

    std::vector<std::string> order;
    auto scan = parseScan(toolResults()[0], &order);
    // Byte order puts e10 before e2 because '1' is less than '2'; a numeric order would swap them.
    EXPECT_EQ(order, (std::vector<std::string>{"c0", "e10", "e2", "g0"})) << "ids compared byte by byte";

    const MObjRec& below = scan["c0"];
    EXPECT_GT(below.angleIn, 0) << "met while the laser still leans left";
    EXPECT_LT(below.angleOut, 0);
    EXPECT_NEAR(below.angleIn, -below.angleOut, 1) << "straight below the root: symmetric";
    EXPECT_DOUBLE_EQ(below.distance, distanceFromRoot(924, 300));
    const MObjRec& left = scan["e10"];
    EXPECT_GT(left.angleOut, 0);
    EXPECT_GT(left.angleIn, left.angleOut);
    EXPECT_DOUBLE_EQ(left.distance, distanceFromRoot(700, 300));

    // e2 lies 176 right of the root and 3 below it, about -89 degrees, so the sweep ends before
    // the laser can leave it.
    const MObjRec& stillTouched = scan["e2"];
    EXPECT_LT(stillTouched.angleIn, -60);
    EXPECT_EQ(stillTouched.angleOut, 0) << "the contact never ended";
    EXPECT_DOUBLE_EQ(stillTouched.distance, distanceFromRoot(1100, 590));

    const MObjRec& neverTouched = scan["g0"];
    EXPECT_EQ(neverTouched.angleIn, 0) << "the hook lying over it does not count";
    EXPECT_EQ(neverTouched.angleOut, 0);
    EXPECT_EQ(neverTouched.distance, 0);
    // Checked in the raw text because parsing would hide whether the zero distance is written as 0
    // or 0.0.
    EXPECT_NE(toolResults()[0].find(R"(["g0",0,0,0.0])"), std::string::npos) << toolResults()[0];

    EXPECT_DOUBLE_EQ(preview().getCatchedObjDistance("e10"), distanceFromRoot(700, 300));
    // An unknown id gives -1, which stays apart from the distance 0 of an object that was not
    // touched.
    EXPECT_EQ(preview().getCatchedObjDistance("zz"), -1);
}

TEST_F(PreviewTest, ATapRestartsTheSweepFrom90) {
    useFixtureMap();
    waitForMap();
    step(100);
    EXPECT_EQ(preview().getSweepAngle(), -10);
    tap(640, 384);
    step();
    EXPECT_EQ(preview().getSweepAngle(), 89) << "the tap turned it to 90, the frame's step to 89";
    // From 89, 178 steps reach -89, one short of the end. A sweep still counting from before the
    // tap would have ended by now.
    step(kSweepFrames - 2);
    EXPECT_TRUE(toolResults().empty()) << "the sweep that was cut short gives no result";
    step();
    EXPECT_EQ(toolResults().size(), 1u);
}

TEST_F(PreviewTest, ASecondSweepOverwritesWhatItTouchesAndKeepsTheRest) {
    useFixtureMap();
    waitForMap();
    step(kSweepFrames);
    ASSERT_EQ(toolResults().size(), 1u);
    const auto first = parseScan(toolResults()[0]);

    // At y 740 it is above the root's level of 593, and the sweep covers only the half below.
    object("c0").setPosition(100, 740); // out of the laser's reach now
    object("e10").setPosition(500, 200);
    tap(640, 384);
    step(kSweepFrames);
    ASSERT_EQ(toolResults().size(), 2u);
    auto second = parseScan(toolResults()[1]);

    EXPECT_EQ(second["c0"].angleIn, first.at("c0").angleIn) << "not touched this time: kept";
    EXPECT_EQ(second["c0"].angleOut, first.at("c0").angleOut);
    EXPECT_DOUBLE_EQ(second["c0"].distance, first.at("c0").distance);
    EXPECT_DOUBLE_EQ(second["e10"].distance, distanceFromRoot(500, 200)) << "touched again: overwritten";
    EXPECT_NE(second["e10"].angleIn, first.at("e10").angleIn);
    // The first sweep ended on e2, so that contact closes only when the tap swings the laser away,
    // and the first frame then records 89. Touching e2 again at the end renews the angle of entry
    // but leaves the angle of exit as it was.
    EXPECT_EQ(second["e2"].angleIn, first.at("e2").angleIn);
    EXPECT_EQ(second["e2"].angleOut, 89) << "touched at the end again: keeps the angle at which the "
                                            "restart turned the laser away from it";
}

TEST_F(PreviewTest, HidingClearsTheMapAndShowingAgainScansFromTheRoot) {
    useFixtureMap();
    waitForMap();
    step(kSweepFrames);
    ASSERT_EQ(toolResults().size(), 1u);

    // The laser still touches e2 here, so hiding has to drop an open contact as well as the
    // finished records.
    preview().hide(0);
    EXPECT_TRUE(preview().getRecords().empty());
    EXPECT_TRUE(preview().getMap().getObjects().empty());
    EXPECT_EQ(preview().getLaze().getRotation(), Laze::kOffFieldTurn);
    EXPECT_EQ(preview().getLaze().getPosition().y, Laze::kOffFieldY);

    preview().show(0);
    waitForMap();
    step(kSweepFrames);
    ASSERT_EQ(toolResults().size(), 2u);
    // Equal text also means that e2's exit angle is 0 again and not the 89 a plain restart leaves.
    EXPECT_EQ(toolResults()[1], toolResults()[0]) << "the same map measured from the same root";
}

TEST_F(PreviewTest, TheIdOfAContactIsTheNameThatIsNotTheLaserOrAHook) {
    const struct {
        const char* a;
        const char* b;
        const char* id;
    } cases[] = {
        {"lz", "c0", "c0"}, {"c0", "lz", "c0"}, {"h1", "e3", "e3"}, {"h2", "j1", "j1"}, {"c0", "e1", "c0"}};
    // In the last pair neither name is the laser or a hook, and the first name wins.
    for (const auto& c : cases)
        EXPECT_EQ(GameLayerTest::getIdFromCollision(c.a, c.b), c.id) << c.a << " " << c.b;
}

TEST_F(PreviewTest, FourLayoutsCarryOneObjectMoreThanTheirPracticeLevels) {
    const auto practice = createPracticeMaps();
    const auto layouts = GameLayerTest::createLayouts();
    ASSERT_EQ(layouts.size(), practice.size());
    // Keys are layout indexes counted from 0. The extra object must be the last entry, since it is
    // taken off the end before the rest is compared with the practice level.
    const std::map<std::size_t, MObj> extras = {
        {8, {"j0", 610, 330}}, {14, {"j0", 614, 296}}, {20, {"a0", 604, 474}}, {23, {"a0", 612, 466}}};
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        auto entries = parseLayout(layouts[i]);
        const auto found = extras.find(i);
        if (found == extras.end()) {
            EXPECT_EQ(entries, parseLayout(practice[i].layout)) << "layout " << i;
            continue;
        }
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back(), found->second) << "layout " << i;
        entries.pop_back();
        EXPECT_EQ(entries, parseLayout(practice[i].layout)) << "layout " << i;
    }
}

TEST_F(PreviewTest, TheSweepShowsAsABandOverTheMap) {
    waitForMap(); // the default layout, 4
    auto before = capture();
    ASSERT_TRUE(before);
    step(88); // the laser straight down
    ASSERT_EQ(preview().getSweepAngle(), 1);
    ASSERT_TRUE(screenshot(screensFolder() + "/preview.png"));
    auto during = testsupport::readPicture(screensFolder() + "/preview.png");
    ASSERT_TRUE(during);
    // Both points are 553 below the root. At 1 degree the laser is only about 10 points to the
    // side of x 924 there, while x 1100 is some 18 degrees away.
    const engine::Vec2 onBand{924, 40}, offBand{1100, 40};
    EXPECT_NE(during->at(onBand), before->at(onBand));
    // Red is measured against green, so a band that merely brightened the picture evenly would not
    // pass.
    EXPECT_GT(during->at(onBand).r - during->at(onBand).g, before->at(onBand).r - before->at(onBand).g)
        << "tinted red";
    EXPECT_EQ(during->at(offBand), before->at(offBand));
}

} // namespace
