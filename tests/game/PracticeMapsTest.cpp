// The 26 built-in practice levels against their table: settings, kind counts, field, spacing.

#include "common/game/PracticeMaps.h"

#include "game/Obj.h"
#include "tests/game/MatchFixture.h"
#include "tests/game/PracticeRig.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

namespace {

// What one level should hold, compared with an MMap's swingSpeed, time and target, and with its
// objects counted by kind.
struct LevelRow {
    int swing;
    int time;
    int target;
    const char* kinds; // kind letter and count, e.g. "c2 d1 e12"
};

// The position in this array is the level number, so rows must stay in the order
// createPracticeMaps() returns the levels.
constexpr LevelRow kTable[kPracticeMapCount] = {
    {2, 60, 2000, "c2 d1 e12"},
    {2, 60, 2500, "c2 d8 e6"},
    {2, 60, 2700, "c1 d6 e9"},
    {2, 60, 2400, "c1 d2 e19"},
    {2, 60, 2500, "c2 d1 e16"},
    {2, 60, 2400, "c2 d2 e12 g4 j1"},
    {2, 60, 1800, "d2 e18 g2 h2 j2"},
    {3, 40, 600, "e8 j2"},
    {2, 60, 3800, "a6 d3 e6 i4 j2"},
    {2, 60, 1500, "b2 e27 j2"},
    {2, 60, 1600, "b1 c2 d1 e4 g2 h8 j2"},
    {2, 60, 2300, "b2 c2 e11 i1 j2"},
    {2, 60, 6500, "d3 e12 i10 j3"},
    {2, 60, 2500, "c2 d1 e12"},
    {2, 60, 3800, "b4 e18 f3"},
    {2, 60, 1500, "d1 e22 g1 h2 j2"},
    {2, 60, 8500, "a4 e10 i10 j2 o2"},
    {2, 60, 2100, "b4 c1 d2 e15"},
    {2, 50, 1300, "a1 c1 d2 e5 g4 h4 j2"},
    {2, 60, 8000, "e9 i24 j2 l2"},
    {2, 60, 2500, "a2 c4 e18 l1"},
    {2, 60, 4500, "b2 e21 g2 h2 i6 j2 n2"},
    {2, 60, 8000, "a1 b6 f12 k2"},
    {2, 60, 3000, "c2 e14 j2 n1"},
    {2, 60, 4700, "a4 e18 i4 j1 k1"},
    {2, 60, 6000, "e18 f6 j1 k1"},
};

// The two levels whose coordinates are fixed; every other layout is our own design.
constexpr const char* kLevel0 = "c0,396,104`c1,815,109`d0,601,212`e0,289,284`e1,367,348`e2,448,410`"
                                "e3,506,370`e4,562,330`e5,618,312`e6,677,314`e7,738,342`e8,777,370`"
                                "e9,835,410`e10,904,349`e11,980,282`";
// Eight e and two j entries, as row 7 of the table says; the string and the row have to change
// together.
constexpr const char* kLevel7 = "e0,247,336`e1,321,340`e2,260,265`e3,327,266`e4,947,341`e5,1027,340`"
                                "e6,928,269`e7,1011,265`j0,413,181`j1,856,177`";

// Turns "c2 d1 e12" into {c:2, d:1, e:12}. Words are split at spaces, the first letter is the key
// and the rest goes through std::stoi, which throws if no number follows the letter.
std::map<char, int> countsOf(const std::string& kinds) {
    std::map<char, int> counts;
    std::istringstream in(kinds);
    for (std::string word; in >> word;)
        counts[word[0]] = std::stoi(word.substr(1));
    return counts;
}

// gtest builds a new fixture object for each test, so each test gets its own freshly created
// levels.
class PracticeMapsTest : public MatchFixture {
protected:
    const std::vector<MMap> maps = createPracticeMaps();
};

TEST_F(PracticeMapsTest, SettingsAndKindCountsMatchTheTable) {
    // An assertion, not an expectation: the loop below indexes maps by level and must not run past
    // its end.
    ASSERT_EQ(maps.size(), std::size_t(kPracticeMapCount));
    for (int level = 0; level < kPracticeMapCount; ++level) {
        SCOPED_TRACE(level);
        const MMap& map = maps[std::size_t(level)];
        EXPECT_EQ(map.swingSpeed, kTable[level].swing);
        EXPECT_EQ(map.time, kTable[level].time);
        EXPECT_EQ(map.target, kTable[level].target);
        std::map<char, int> counts;
        std::set<std::string> ids;
        for (const MObj& obj : parseLayout(map.layout)) {
            ++counts[obj.id[0]];
            // insert().second is false when the id is already in the set, so a second "e3" in one
            // level fails here while the kind count would merely go up.
            EXPECT_TRUE(ids.insert(obj.id).second) << "id used twice: " << obj.id;
        }
        // Map equality compares keys as well as counts, so a kind missing from the table row fails
        // even if the listed kinds are right.
        EXPECT_EQ(counts, countsOf(kTable[level].kinds));
        EXPECT_EQ(map.layout.back(), '`') << "every layout ends with a separator";
    }
}

// The whole string is compared, so ids, the order of entries and the closing separator are fixed
// along with the coordinates.
TEST_F(PracticeMapsTest, FixedLevelsKeepTheirCoordinates) {
    EXPECT_EQ(maps[0].layout, kLevel0);
    EXPECT_EQ(maps[7].layout, kLevel7);
}

TEST_F(PracticeMapsTest, ObjectsLieInTheFieldWithoutTouching) {
    for (int level = 0; level < kPracticeMapCount; ++level) {
        SCOPED_TRACE(level);
        std::vector<engine::RefPtr<Obj>> objs;
        for (const MObj& entry : parseLayout(maps[std::size_t(level)].layout)) {
            // These bounds are for the object's centre; the picture's edges are checked separately
            // below.
            EXPECT_TRUE(entry.x >= 62 && entry.x <= 1196 && entry.y >= 37 && entry.y <= 510) << entry.id;
            auto obj = Obj::create(entry.id, engine::Vec2(float(entry.x), float(entry.y)), true);
            // Stops the test here, because the box is read through this pointer next.
            ASSERT_TRUE(obj) << entry.id;
            const engine::Rect box = obj->getBoundingBox();
            // The top limit is strict: a medium nugget, 64 points high, centred at y 510 reaches
            // 542 and still passes, but a taller picture there would not.
            EXPECT_TRUE(box.minX() >= 0 && box.maxX() <= 1280 && box.minY() >= 0 && box.maxY() < 543)
                << entry.id << " leaves the field or reaches the hanging hook";
            objs.push_back(obj);
        }
        // The fixed level 0 has two small nuggets (e7 and e8) a few points into each other at the
        // sheet's picture size; the designed levels keep every picture apart.
        if (level == 0 || level == 7) continue;
        // Starting j at i + 1 compares each pair once and never an object with itself; the 16
        // objects of level 1 make 120 pairs.
        for (std::size_t i = 0; i < objs.size(); ++i)
            for (std::size_t j = i + 1; j < objs.size(); ++j)
                EXPECT_FALSE(objs[i]->getBoundingBox().intersectsRect(objs[j]->getBoundingBox()))
                    << objs[i]->getId() << " and " << objs[j]->getId();
    }
}

// Heavy and valuable objects lie deeper, on average, than the light ones above them.
TEST_F(PracticeMapsTest, HeavyAndValuableObjectsLieDeeper) {
    for (int level = 0; level < kPracticeMapCount; ++level) {
        SCOPED_TRACE(level);
        float heavySum = 0, lightSum = 0;
        int heavy = 0, light = 0;
        for (const MObj& obj : parseLayout(maps[std::size_t(level)].layout)) {
            // TNT (j) and the bags (k to o) are in neither string, so they affect neither average.
            const bool isHeavy = std::string("acdfi").find(obj.id[0]) != std::string::npos;
            const bool isLight = std::string("begh").find(obj.id[0]) != std::string::npos;
            // The comma operator keeps both the sum and the count under the one if.
            if (isHeavy) heavySum += float(obj.y), ++heavy;
            if (isLight) lightSum += float(obj.y), ++light;
        }
        // A group with no objects would divide by zero; level 7, with only e and j, is passed over
        // for that reason. Smaller y is deeper: in level 0 the heavy objects average 425 / 3,
        // about 142, against about 343 for the light ones.
        if (heavy > 0 && light > 0) {
            EXPECT_LT(heavySum / float(heavy), lightSum / float(light));
        }
    }
}

// The table check alone would miss a copied layout, since levels 0 and 13 expect the same kinds
// and counts.
TEST_F(PracticeMapsTest, EveryLevelIsItsOwn) {
    std::set<std::string> layouts;
    for (const MMap& map : maps)
        EXPECT_TRUE(layouts.insert(map.layout).second);
}

} // namespace

// --- the levels against the match's own buttons and panels ---

namespace {

// Where the match's buttons and panels lie on the screen, read from the built practice match.
class PracticeLevelsUnderTheHudTest : public PracticeRig {
protected:
    // Clear space kept around each picture, so that an object never seems to touch a button.
    static constexpr float kMarginPoints = 6;

    // World boxes put the buttons and panels in one coordinate system whatever their parents are,
    // so they can be compared with field positions.
    std::vector<std::pair<const char*, engine::Rect>> hud() {
        return {{"the pause button", layer().getPauseButton().getWorldBoundingBox()},
                {"the bomb button", layer().getBombButton().getWorldBoundingBox()},
                {"the player's panel", layer().getMinerInfo().getWorldBoundingBox()},
                {"the clock panel", layer().getRoomInfo().getWorldBoundingBox()}};
    }
};

// Moves each edge outwards by the given amount, so width and height grow by twice that: a 100 by
// 40 box at (10, 20) grown by 6 becomes 112 by 52 at (4, 14).
engine::Rect grown(const engine::Rect& r, float by) {
    return {r.minX() - by, r.minY() - by, r.size.width + 2 * by, r.size.height + 2 * by};
}

TEST_F(PracticeLevelsUnderTheHudTest, EveryDesignedLevelKeepsItsObjectsClearOfTheButtonsAndPanels) {
    const auto rects = hud();
    // Checked first because a box without area could let the overlap checks below pass without
    // testing anything.
    for (const auto& [name, rect] : rects)
        ASSERT_GT(rect.size.width * rect.size.height, 0) << name << " has no size";
    const auto maps = createPracticeMaps();
    for (int level = 0; level < kPracticeMapCount; ++level) {
        if (level == 0 || level == 7) continue; // their coordinates are given
        SCOPED_TRACE(level);
        for (const MObj& entry : parseLayout(maps[std::size_t(level)].layout)) {
            auto obj = Obj::create(entry.id, engine::Vec2(float(entry.x), float(entry.y)), true);
            ASSERT_TRUE(obj);
            // Only the object's box is grown, so the clear gap to a button or panel is 6 points,
            // not 12.
            const engine::Rect box = grown(obj->getBoundingBox(), kMarginPoints);
            for (const auto& [name, rect] : rects)
                EXPECT_FALSE(box.intersectsRect(rect)) << entry.id << " at " << entry.x << "," << entry.y
                                                       << " lies under " << name;
        }
    }
}

} // namespace
