// The map template editor as `oremarsh --tool editor` runs it, driven by real taps and typing: the
// kind letter typed in the field, the four buttons, taps on the map becoming positions, and each
// finished statement handed out as a "tool" trace event.

#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"
#include "engine/ui/Keyboard.h"
#include "tests/tools/ToolFixture.h"
#include "tools/MapLayer.h"
#include "tools/ToolScene.h"

#include <gtest/gtest.h>

namespace {

// The buttons (the menu at (640, 720) and its items' offsets) and the input field, design points.
const engine::Vec2 kPreviousButton{90, 720}, kNextButton{220, 720}, kStartButton{1060, 720},
    kEndButton{1190, 720}, kField{640, 620};

// The opening for kind "c". A finished statement is this head, then ", pos(x, y)" for each
// recorded tap, then ");".
const std::string kGoldBigHead = "ObjData goldBig = genListObjs(ObjType.GOLD_BIG";

// Starts the editor afresh for each test and drives it through screen taps, so button positions
// and hit areas are tested along with the logic.
class EditorTest : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        bootTool(DevTool::Editor);
        step();
    }

    // The cast holds because SetUp() booted the Editor tool, whose screen is a MapLayer.
    MapLayer& editor() { return static_cast<MapLayer&>(toolScene().getScreen()); }

    void tapAt(engine::Vec2 at) {
        tap(at.x, at.y);
        step();
    }
    // The tap comes first because it opens the keyboard that receives the text. `this->` is needed
    // since the parameter hides the inherited text().
    void type(const std::string& text) {
        tapAt(kField);
        this->text(text);
        step();
    }
};

// Covers the three phases of recording: taps before a start leave the text empty, taps between
// start and end are added in order, and taps after the end change nothing.
TEST_F(EditorTest, TapsBetweenStartAndEndBecomeTheStatement) {
    type("c");
    tapAt({500, 300}); // before the first start
    EXPECT_EQ(editor().getTemplateText(), "");
    tapAt(kStartButton);
    EXPECT_TRUE(editor().isRecording());
    EXPECT_EQ(editor().getTemplateText(), kGoldBigHead);
    // Fractions are dropped, not rounded: 396.7 becomes 396 and 104.2 becomes 104.
    tapAt({396.7f, 104.2f});
    tapAt({815, 109});
    tapAt(kEndButton);
    const std::string statement = kGoldBigHead + ", pos(396, 104), pos(815, 109));";
    EXPECT_EQ(editor().getTemplateText(), statement) << "the buttons' own taps add no position";
    EXPECT_FALSE(editor().isRecording());
    EXPECT_EQ(toolResults(), std::vector<std::string>{statement});

    tapAt({700, 200}); // after the end
    tapAt(kEndButton);
    EXPECT_EQ(editor().getTemplateText(), statement);
    EXPECT_EQ(toolResults().size(), 1u) << "an end without a start finishes nothing";
}

// The second start reads the field anew and drops the position (100, 100). Backspace removes the
// "c", so the field holds "zz", which is no known kind and shows up in the head as an error.
TEST_F(EditorTest, StartingAgainDiscardsTheStatementSoFar) {
    type("c");
    tapAt(kStartButton);
    tapAt({100, 100});
    tapAt(kField);
    key(engine::KeyCode::Backspace);
    text("zz");
    step();
    tapAt(kStartButton);
    EXPECT_EQ(editor().getTemplateText(), "ERROR: zz");
    tapAt({1000.9f, 250.5f});
    tapAt(kEndButton);
    EXPECT_EQ(toolResults(), std::vector<std::string>{"ERROR: zz, pos(1000, 250));"});
}

// The match is exact: a capital or a doubled letter is not the kind. The error repeats the typed
// text, so an empty field gives "ERROR: " with nothing after it.
TEST_F(EditorTest, EachKindLetterHasItsHeadAndAnythingElseIsAnError) {
    const struct {
        const char* typed;
        const char* head;
    } cases[] = {
        {"a", "ObjData stoneBig = genListObjs(ObjType.STONE_BIG"},
        {"d", "ObjData goldMed = genListObjs(ObjType.GOLD_MEDIUM"},
        {"j", "ObjData tnt = genListObjs(ObjType.TNT"},
        {"o", "ObjData bagCoins = genListObjs(ObjType.BAG_COINS"},
        {"zz", "ERROR: zz"},
        {"C", "ERROR: C"},
        {"cc", "ERROR: cc"},
        {"", "ERROR: "},
    };
    // templateHead() is static, so the table is checked without touching the field or the buttons.
    for (const auto& c : cases)
        EXPECT_EQ(MapLayer::templateHead(c.typed), c.head) << "'" << c.typed << "'";
}

TEST_F(EditorTest, PreviousAndNextWrapAroundTheMapPictures) {
    auto& textures = engine::Director::getInstance().getTextureCache();
    // The first tap on Previous already wraps to the highest index, so the editor starts at the
    // low end of the cycle.
    tapAt(kPreviousButton);
    EXPECT_EQ(editor().getMapIndex(), MapLayer::kMapMax);
    EXPECT_EQ(editor().getMapLabel().getString(), "Map : 25");
    EXPECT_EQ(editor().getMapPicture().getTexture(), textures.getTextureForKey("drawable/maps/map-25.jpg"));
    // Two taps lead from kMapMax to 1, so one more index lies between them; a single tap would not
    // reach 1.
    tapAt(kNextButton);
    tapAt(kNextButton);
    EXPECT_EQ(editor().getMapIndex(), 1);
    EXPECT_EQ(editor().getMapLabel().getString(), "Map : 1");
    // Comparing with the texture cached under the file's key shows that the picture changed, not
    // just the index and label.
    EXPECT_EQ(editor().getMapPicture().getTexture(), textures.getTextureForKey("drawable/maps/map-1.jpg"));
    EXPECT_EQ(editor().getTemplateText(), "") << "the buttons' taps are not positions";
}

// The limit looks at what the field holds before the new text, not at the resulting length: 11
// bytes go into an empty field in one piece, and the single "l" after them is refused.
TEST_F(EditorTest, TheFieldOpensTheKeyboardAndTakesNoMoreOnceFull) {
    tapAt(kField);
    EXPECT_TRUE(engine::Keyboard::isOpen());
    text("abcdefghijk"); // 11 bytes, typed while it held none
    step();
    text("l");
    step();
    EXPECT_EQ(editor().getTextField().getText(), "abcdefghijk") << "already longer than 10 bytes";
    // This point lies well below the field at (640, 620), so it counts as a tap elsewhere.
    tapAt({640, 300});
    EXPECT_FALSE(engine::Keyboard::isOpen()) << "a tap elsewhere closes it";
}

// Hiding must remove the children as well; an invisible screen that kept them would fail the
// second check.
TEST_F(EditorTest, HidingLeavesAnEmptyScreen) {
    editor().hide(0);
    EXPECT_FALSE(editor().isVisible());
    EXPECT_TRUE(editor().getChildren().empty());
}

// Checks that the picture can be written and read back; no pixel is compared, so a change in the
// editor's look does not fail here.
TEST_F(EditorTest, APictureOfTheEditorWithALetterTyped) {
    type("c");
    tapAt(kStartButton);
    const std::string path = screensFolder() + "/editor.png";
    ASSERT_TRUE(screenshot(path));
    EXPECT_TRUE(testsupport::readPicture(path));
}

} // namespace
