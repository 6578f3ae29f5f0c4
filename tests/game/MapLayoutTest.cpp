// The layout text: entries split at backquotes, fields at commas, numbers read like atoi.

#include "common/game/MapLayout.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// The name becomes the last part of the generated test's name, so it may hold letters, digits and
// underscores and must differ from the other rows.
struct LayoutCase {
    const char* name;
    const char* text;
    std::vector<MObj> expected;
};

class LayoutParsing : public ::testing::TestWithParam<LayoutCase> {};

// Whole vectors are compared, so a missing, extra or reordered entry fails as much as a wrong
// number.
TEST_P(LayoutParsing, GivesTheEntriesInTextOrder) {
    EXPECT_EQ(parseLayout(GetParam().text), GetParam().expected);
}

// A number ends at the first character that cannot belong to it: "12abc" gives 12, "x9" gives 0,
// and in "- 5" the blank after the sign gives 0, not -5.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutParsing,
    ::testing::Values(
        LayoutCase{"FinalSeparator", "c0,396,104`d0,601,212`", {{"c0", 396, 104}, {"d0", 601, 212}}},
        LayoutCase{"NoFinalSeparator", "c0,396,104`d0,601,212", {{"c0", 396, 104}, {"d0", 601, 212}}},
        LayoutCase{"SeparatorRuns", "``c0,1,2```d0,3,4``", {{"c0", 1, 2}, {"d0", 3, 4}}},
        LayoutCase{"IdOnly", "c3`", {{"c3", 0, 0}}}, LayoutCase{"IdAndX", "c3,15", {{"c3", 15, 0}}},
        LayoutCase{"FourthFieldIgnored", "c3,100,200,7`", {{"c3", 100, 200}}},
        LayoutCase{"CommaRuns", ",c3,,100,,,200,", {{"c3", 100, 200}}},
        LayoutCase{"BlanksAndSigns", "e1, -12,  +7", {{"e1", -12, 7}}},
        LayoutCase{"DigitsUpToOtherCharacter", "e1,12abc,x9", {{"e1", 12, 0}}},
        LayoutCase{"SignWithoutDigits", "e1,- 5,+", {{"e1", 0, 0}}},
        LayoutCase{"EntryOfCommasDropped", "c0,1,2`,,,`d0,3,4", {{"c0", 1, 2}, {"d0", 3, 4}}},
        LayoutCase{"Empty", "", {}}, LayoutCase{"OnlySeparators", "````", {}},
        LayoutCase{"SameIdTwice", "c0,1,2`c0,3,4`", {{"c0", 1, 2}, {"c0", 3, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

// This step splits at backquotes and drops the empty entry between the two in a row, but leaves
// the blanks around 601 for the number reading.
TEST(MapLayoutTest, ConvertMapKeepsEntryTextsWhole) {
    EXPECT_EQ(convertMap("c0,396,104``d0, 601 ,212`"),
              (std::vector<std::string>{"c0,396,104", "d0, 601 ,212"}));
}

// Twenty nines exceed 64 bits too, so the limit has to be applied while digits are read, not after
// summing them in a wider integer.
TEST(MapLayoutTest, HugeNumbersSaturateInsteadOfOverflowing) {
    EXPECT_EQ(readDecimal("2147483647"), INT_MAX);
    EXPECT_EQ(readDecimal("-2147483648"), INT_MIN);
    EXPECT_EQ(readDecimal("99999999999999999999"), INT_MAX);
    EXPECT_EQ(readDecimal("-99999999999999999999"), INT_MIN);
}

} // namespace
