// Labels: line breaking, sizes measured with the real font (DejaVu, as the desktop has it), the
// outline's extra size, where the alignments put the text, the system face and its fallback, and the
// label with no font.

#include "engine/scene/Label.h"

#include "engine/assets/FileUtils.h"
#include "engine/scene/TextLayout.h"
#include "tests/engine/PictureFiles.h"
#include "tests/support/TempDirectory.h"

#include <SDL_ttf.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace engine {
namespace {

// Both faces are read by absolute path, so they are found even in the tests that move the asset
// root to an empty directory. The bold face sets wider than the regular one, which lets a measured
// width tell which of the two files a label used.
const std::string kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kSize = 30;

// The font's own answer, the oracle the label must agree with.
int ttfWidth(const std::string& file, const std::string& text, int size = int(kSize)) {
    TTF_Font* font = FontCache::getInstance().getFont(file, size);
    int width = 0, height = 0;
    // A font that did not load or a text that cannot be measured gives -1 rather than 0, so the
    // failure cannot pass for the zero width of an empty text.
    if (!font || TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0) return -1;
    return width;
}

// Callers only read heights and line skips from this pointer and leave it open for the next test.
TTF_Font* regular() {
    return FontCache::getInstance().getFont(kRegular, int(kSize));
}

// --- line breaking, with one point per byte so the cases read at a glance ---

struct BreakCase {
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters and digits.
    const char* name;
    std::string text;
    // In bytes, as the test measures; 0 means no limit, and then only newlines break.
    float width;
    std::vector<std::string> lines;
    const char* language = "en";
};

class BreakLinesTest : public ::testing::TestWithParam<BreakCase> {
protected:
    // The break language is set for the whole process. Without this reset a "ja" or "vi" case
    // would change how later tests wrap.
    void TearDown() override { setLineBreakLanguage("en"); }
};

TEST_P(BreakLinesTest, BreaksAsExpected) {
    const BreakCase& c = GetParam();
    setLineBreakLanguage(c.language);
    // A byte counts as one point, so a kana or kanji, three bytes in UTF-8, is 3 wide: at width 6
    // "日本語" gets two characters on its first line.
    const auto bytes = [](std::string_view piece) { return float(piece.size()); };
    EXPECT_EQ(breakLines(c.text, c.width, bytes), c.lines);
}

// Many widths sit right on a limit. "one two" is 7 bytes, so it holds at 7 and splits at 6. In
// "日本。語" at 6 the first two characters would fit, but the mark may not open a line, so 本 moves
// down with it; "。。。" shows that rule giving way when nothing else is left. "袋の中身" would fill 12
// exactly, yet Japanese breaks after "袋の" to keep the phrase whole. "Túi nhiều" is nine characters
// but 12 bytes, an exact fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, BreakLinesTest,
    ::testing::Values(BreakCase{"Empty", "", 10, {}},
                      BreakCase{"NoLimitKeepsOneLine", "one two three", 0, {"one two three"}},
                      BreakCase{"NewlinesAlwaysBreak", "a\n\nb", 0, {"a", "", "b"}},
                      BreakCase{"ExactFitStaysTogether", "one two three", 7, {"one two", "three"}},
                      BreakCase{"OnePointShortBreaks", "one two three", 6, {"one", "two", "three"}},
                      BreakCase{"BreakingSpaceIsDropped", "ab cd", 3, {"ab", "cd"}},
                      BreakCase{"InnerSpacesKept", "a  b", 10, {"a  b"}},
                      BreakCase{
                          "LongWordBrokenBetweenCharacters", "abcdefgh ij", 3, {"abc", "def", "gh", "ij"}},
                      BreakCase{"TailOfLongWordTakesNextWord", "abcde f", 3, {"abc", "de", "f"}},
                      BreakCase{"MultiByteCharactersStayWhole", "日本語", 6, {"日本", "語"}},
                      BreakCase{"NarrowerThanOneCharacterStillProgresses", "日本", 1, {"日", "本"}},
                      BreakCase{"ClosingMarkTakesThePreviousCharacterDown", "日本。語", 6, {"日", "本。", "語"}},
                      BreakCase{"SmallKanaNeverOpensALine", "アイッ", 6, {"ア", "イッ"}},
                      BreakCase{"OnlyMarksStillProgress", "。。。", 3, {"。", "。", "。"}},
                      BreakCase{"AfterAHyphen", "world-wide web", 8, {"world-", "wide web"}},
                      // Japanese breaks between phrases: the katakana word and its particle stay whole
                      // (3 points a character).
                      BreakCase{"JapaneseWordsStayWhole", "幸運のクローバー", 18, {"幸運の", "クローバー"}, "ja"},
                      BreakCase{"JapanesePhrases", "袋の中身が増える。", 12, {"袋の", "中身が", "増える。"}, "ja"},
                      BreakCase{"VietnameseAtSpaces", "Túi nhiều hơn", 12, {"Túi nhiều", "hơn"}, "vi"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- sizes with the real font ---

TEST(LabelMeasureTest, ContentSizeIsTheTextMeasuredByTheFont) {
    auto label = Label::createWithTTF("Gold 123", kRegular, kSize);
    ASSERT_TRUE(label->hasFont());
    // A single line is as tall as the font's height; the line skip counts only from the second
    // line on.
    EXPECT_EQ(label->getContentSize(),
              Size(float(ttfWidth(kRegular, "Gold 123")), float(TTF_FontHeight(regular()))));

    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0)) << "an empty text takes no room";
}

TEST(LabelMeasureTest, WrapWidthBreaksWithRealWidthsAndBecomesTheContentWidth) {
    const std::string text = "the miner throws his hook";
    // The limit is exactly the width of the first three words, so this also checks that a line as
    // wide as the limit is not broken.
    const float limit = float(ttfWidth(kRegular, "the miner throws"));
    auto label = Label::createWithTTF(text, kRegular, kSize, Size(limit, 0));
    EXPECT_EQ(label->getLines(), (std::vector<std::string>{"the miner throws", "his hook"}));
    const float skip = float(TTF_FontLineSkip(regular()));
    // Two lines take one skip plus the full height of the last line. The width is the limit that
    // was asked for, even if both lines are narrower.
    EXPECT_EQ(label->getContentSize(), Size(limit, skip + float(TTF_FontHeight(regular()))));

    label->setDimensions(limit - 1, 0);
    // Only a lower bound, because where the remaining words break depends on the font's widths. It
    // also guards the access to the first line below.
    ASSERT_GE(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getLines()[0], "the miner") << "one point less no longer fits the first three words";
    for (const std::string& line : label->getLines())
        EXPECT_LE(ttfWidth(kRegular, line), limit - 1) << line;
}

TEST(LabelMeasureTest, MaxLineWidthWrapsButKeepsTheMeasuredWidth) {
    auto label = Label::createWithSystemFont("short words wrap here", "Arial", kSize);
    // The label starts with the system face, so its size must follow the change of font before the
    // wrapping is checked.
    label->setTTFFont(kRegular, kSize);
    label->setMaxLineWidth(float(ttfWidth(kRegular, "short words")));
    ASSERT_EQ(label->getStringNumLines(), 2);
    // Unlike a width given as dimensions, the maximum only limits the lines: the label is as wide
    // as its widest line, here "short words".
    EXPECT_EQ(label->getContentSize().width, float(ttfWidth(kRegular, "short words")));
}

TEST(LabelMeasureTest, LineSpacingAddsBetweenLinesOnly) {
    auto label = Label::createWithTTF("one\ntwo\nthree", kRegular, kSize);
    const float plain = label->getContentSize().height;
    label->setLineSpacing(20);
    // Three lines have two gaps, so 40 points are added and none below the last line.
    EXPECT_EQ(label->getContentSize().height, plain + 2 * 20);
}

TEST(LabelMeasureTest, OutlineMakesTheLabelTwiceItsWidthLargerEachWay) {
    auto plain = Label::createWithTTF("x12", kBold, 40);
    auto outlined = Label::createWithTTF("x12", kBold, 40);
    outlined->enableOutline(Color4B(92, 13, 19, 255), 2);
    // An outline of 2 lies on both sides of the text: 2 left and 2 right make 4 more in width, and
    // the same in height.
    EXPECT_EQ(outlined->getContentSize(),
              Size(plain->getContentSize().width + 4, plain->getContentSize().height + 4));
    outlined->disableOutline();
    EXPECT_EQ(outlined->getContentSize(), plain->getContentSize());
}

TEST(LabelMeasureTest, OutlineWithWrappingLeavesRoomForTheOutline) {
    // The words fit the width only without the outline: outlined, they must wrap.
    const float limit = float(ttfWidth(kRegular, "ab cd"));
    auto label = Label::createWithTTF("ab cd", kRegular, kSize, Size(limit, 0));
    EXPECT_EQ(label->getStringNumLines(), 1);
    // The outline takes 2 points on each side out of the fixed width. That leaves limit - 4 for a
    // text that needs the whole limit, so it breaks at the space while the label keeps its width.
    label->enableOutline(Color4B(0, 0, 0, 255), 2);
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getContentSize().width, limit);
}

TEST(LabelMeasureTest, VietnameseAndJapaneseTextsMeasureWithoutTrouble) {
    auto vietnamese = Label::createWithTTF("Xin chào Việt Nam", kRegular, kSize);
    EXPECT_EQ(vietnamese->getContentSize().width, float(ttfWidth(kRegular, "Xin chào Việt Nam")));
    auto japanese = Label::createWithTTF("日本語のテキスト", kRegular, kSize, Size(60, 0));
    EXPECT_GT(japanese->getStringNumLines(), 1) << "no spaces, still wrapped";
    EXPECT_NE(japanese->getTexture(), nullptr) << "missing glyphs draw as boxes, not nothing";
}

// --- fonts that are missing, and the system face ---

class AssetRootFixture : public ::testing::Test {
protected:
    // The asset root is shared by the whole process, so the old one is kept for TearDown. The new
    // root starts empty, and relative font names find only what a test puts there.
    void SetUp() override {
        saved_ = FileUtils::getInstance().getAssetRoot();
        FileUtils::getInstance().setAssetRoot(root_.path().string());
    }
    // Runs before root_ is destroyed, so the asset root no longer names the temporary directory
    // when that goes.
    void TearDown() override { FileUtils::getInstance().setAssetRoot(saved_); }

    testsupport::TempDirectory root_;
    std::string saved_;
};

using LabelFontTest = AssetRootFixture;

TEST_F(LabelFontTest, AMissingFontDrawsNothingAndMeasuresZeroButKeepsItsText) {
    auto label = Label::createWithTTF("hello", "fonts/none.ttf", kSize);
    EXPECT_FALSE(label->hasFont());
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_EQ(label->getString(), "hello");

    // A file that exists but does not parse as a font is a different failure from a missing one,
    // and must end the same way: no font and no crash.
    testsupport::writeText(root_.path() / "broken.ttf", "not a font at all");
    auto broken = Label::createWithTTF("hello", "broken.ttf", kSize, Size(100, 40));
    EXPECT_FALSE(broken->hasFont());
    EXPECT_EQ(broken->getContentSize(), Size(100, 40)) << "dimensions still give the size";
}

TEST_F(LabelFontTest, SystemFaceIsTheShippedFileElseTheDesktopFallback) {
    // No fonts/system.ttf under this root: the desktop's DejaVu Sans is used.
    auto fallback = Label::createWithSystemFont("Broadcast", "Arial", kSize);
    EXPECT_EQ(fallback->getContentSize().width, float(ttfWidth(kRegular, "Broadcast")));

    // A shipped system face wins (bold here, so the widths differ).
    std::filesystem::create_directories(root_.path() / "fonts");
    std::filesystem::copy_file(kBold, root_.path() / "fonts" / "system.ttf");
    // The same call as before now finds the new file, so the choice of system face must not be
    // remembered from the first label.
    auto shipped = Label::createWithSystemFont("Broadcast", "Arial", kSize);
    EXPECT_EQ(shipped->getContentSize().width, float(ttfWidth(kBold, "Broadcast")));
    // If both faces gave the same width, the check above would pass with the wrong one.
    EXPECT_NE(shipped->getContentSize().width, fallback->getContentSize().width);
}

TEST_F(LabelFontTest, SetFontTellsFilesFromSystemNames) {
    // The upper-case extension checks that a font file is recognised whatever the case of its
    // ending.
    std::filesystem::copy_file(kBold, root_.path() / "Face.TTF");
    auto label = Label::create();
    label->setFont("Face.TTF", kSize);
    EXPECT_EQ(label->getFontFile(), "Face.TTF");
    label->setFont("Arial", kSize);
    // A name without a font file's ending selects the system face: the file name is cleared, yet
    // the label still has a font, the desktop fallback, as this root ships none.
    EXPECT_EQ(label->getFontFile(), "");
    EXPECT_TRUE(label->hasFont());
}

// --- the picture ---

TEST(LabelPictureTest, PictureIsMadeOncePerChange) {
    auto label = Label::createWithTTF("score", kRegular, kSize);
    Texture* first = label->getTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(label->getTexture(), first) << "nothing changed, same picture";
    label->setString("score");
    EXPECT_EQ(label->getTexture(), first) << "the same text is no change";
    // The colour is part of the finished picture, so changing it must make a new one.
    label->setColor(Color3B{255, 0, 0});
    EXPECT_NE(label->getTexture(), first);
}

// Opaque pixels of a texture that look like `colour`.
int countPixels(const Texture& texture, Color4B colour) {
    int count = 0;
    for (int y = 0; y < texture.getPixelsHigh(); ++y)
        for (int x = 0; x < texture.getPixelsWide(); ++x) {
            const Color4B p = texture.getPixel(x, y);
            // Only full alpha counts, which leaves out the half-transparent pixels at the glyph's
            // soft edges.
            if (p.a == 255 && testsupport::looksLike(p, colour, 8)) ++count;
        }
    return count;
}

TEST(LabelPictureTest, OutlineSurroundsTheFillInItsOwnColour) {
    constexpr Color4B kFill(255, 163, 2, 255), kEdge(157, 42, 0, 255);
    auto label = Label::createWithTTF("H", kBold, 60);
    label->setTextColor(kFill);
    EXPECT_GT(countPixels(*label->getTexture(), kFill), 100);
    // Without an outline its colour is absent, so any such pixels found later come from the
    // outline itself.
    EXPECT_EQ(countPixels(*label->getTexture(), kEdge), 0);

    label->enableOutline(kEdge, 3);
    // This refers to the label's current picture. Changing the label while it is in use would
    // replace that picture.
    const Texture& outlined = *label->getTexture();
    EXPECT_GT(countPixels(outlined, kFill), 100) << "the fill is drawn over the outline";
    EXPECT_GT(countPixels(outlined, kEdge), 100);
    // The left column of the picture holds no fill: the fill is set 3 points in.
    for (int y = 0; y < outlined.getPixelsHigh(); ++y)
        EXPECT_FALSE(testsupport::looksLike(outlined.getPixel(0, y), kFill, 8) &&
                     outlined.getPixel(0, y).a == 255);
}

// Bounds of the bright pixels in a screenshot.
Rect inkBounds(const testsupport::Picture& picture) {
    // The bounds start inside out, so the first bright pixel sets all four. With no bright pixel
    // they stay that way, and the centre lands far from any expected place, failing the test.
    float minX = 1e9f, minY = 1e9f, maxX = -1, maxY = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const Color4B p = picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)];
            if (p.r < 128) continue;
            // Picture rows count from the top, design points from the bottom: in a picture 600
            // high, row 0 becomes 599 and row 599 becomes 0.
            const float designY = float(picture.height - 1 - y);
            minX = std::min(minX, float(x));
            maxX = std::max(maxX, float(x));
            minY = std::min(minY, designY);
            maxY = std::max(maxY, designY);
        }
    // The largest indices are themselves covered, hence the 1: pixels 10 to 12 are 3 points wide.
    return Rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

struct AlignCase {
    const char* name;
    TextHAlignment h;
    TextVAlignment v;
    float slackX; // share of the free room left of the text (0 left, 1 right)
    float slackY; // share of the free room below the text (0 bottom, 1 top)
};

// The picture fixture is already a gtest fixture, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class LabelAlignmentTest : public testsupport::PictureFixture,
                           public ::testing::WithParamInterface<AlignCase> {};

TEST_P(LabelAlignmentTest, TextSitsWhereTheAlignmentsSay) {
    const AlignCase& c = GetParam();
    // Away from the scene's origin and larger than the text, so that a lost position or an ignored
    // alignment moves the ink well beyond the tolerances.
    const Rect box(100, 100, 400, 200);
    auto label = Label::createWithTTF("Ore", kBold, 40, box.size, c.h, c.v);
    // With the anchor at the lower left corner, the label's rectangle in the scene is exactly the
    // box.
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(box.origin);
    scene().addChild(label);
    const auto picture = capturePicture();
    ASSERT_TRUE(picture);

    TTF_Font* font = FontCache::getInstance().getFont(kBold, 40);
    const Size text(float(ttfWidth(kBold, "Ore", 40)), float(TTF_FontHeight(font)));
    const Rect ink = inkBounds(*picture);
    // Glyph bearings and the room for accents and descenders keep the ink a few points inside the
    // line's box, hence the tolerances.
    EXPECT_NEAR(ink.midX(), box.minX() + (box.size.width - text.width) * c.slackX + text.width / 2, 5);
    // For a text 48 high, the free room is 200 - 48 = 152: the middle is expected at 100 + 0 + 24
    // = 124 for bottom, 200 for centre and 100 + 152 + 24 = 276 for top.
    EXPECT_NEAR(ink.midY(), box.minY() + (box.size.height - text.height) * c.slackY + text.height / 2, 8);
}

// Each horizontal and each vertical alignment appears once. Three pairs are enough to cover them,
// as the test checks the two directions separately.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelAlignmentTest,
    ::testing::Values(AlignCase{"LeftTop", TextHAlignment::Left, TextVAlignment::Top, 0, 1},
                      AlignCase{"CenterCenter", TextHAlignment::Center, TextVAlignment::Center, 0.5f, 0.5f},
                      AlignCase{"RightBottom", TextHAlignment::Right, TextVAlignment::Bottom, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace engine
