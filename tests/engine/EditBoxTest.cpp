// Edit boxes and text fields, driven through real frames: a tap focuses, text events type, Backspace
// and Enter come as keys. Covers the length limit in characters, masking, whole-character deletion,
// the delegates (and what they may refuse), focus moving between boxes, and the keyboard switch.

#include "engine/ui/EditBox.h"

#include "engine/base/Utf8.h"
#include "engine/ui/Keyboard.h"
#include "engine/ui/TextField.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace engine {
namespace {

// --- the UTF-8 helpers the boxes count and delete with ---

struct Utf8Case {
    const char* name;
    std::string text;
    // How many characters countCharacters must report. A malformed byte counts as one character of
    // its own: "ab\xE6\x97" is 4, two letters and two loose bytes.
    std::size_t characters;
    // Byte offset where the last character begins, 0 for an empty text. "Việt" is 6 bytes because
    // "ệ" takes three, so its "t" begins at 5.
    std::size_t lastStart;
    // What validOnly must leave: malformed bytes are dropped and the characters around them stay,
    // so a text of nothing but broken bytes becomes empty.
    std::string valid;
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, CountsStepsAndCleans) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(utf8::countCharacters(c.text), c.characters);
    EXPECT_EQ(utf8::lastCharacterStart(c.text), c.lastStart);
    EXPECT_EQ(utf8::validOnly(c.text), c.valid);
}

// The StrayContinuation literal is split in two because "b" is a hex digit: written together,
// \x80b would be read as a single escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Test,
    ::testing::Values(Utf8Case{"Empty", "", 0, 0, ""}, Utf8Case{"Ascii", "abc", 3, 2, "abc"},
                      Utf8Case{"Vietnamese", "Việt", 4, 5, "Việt"},
                      Utf8Case{"Japanese", "日本", 2, 3, "日本"},
                      Utf8Case{"FourBytes", "a\xF0\x9F\x98\x80", 2, 1, "a\xF0\x9F\x98\x80"},
                      Utf8Case{"StrayContinuation",
                               "a\x80"
                               "b",
                               3, 2, "ab"},
                      Utf8Case{"TruncatedAtTheEnd", "ab\xE6\x97", 4, 3, "ab"},
                      Utf8Case{"Overlong", "\xC0\xAF", 2, 1, ""},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", 3, 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- boxes in a running scene ---

// Records every delegate call of an edit box, in order.
struct RecordingDelegate : EditBoxDelegate {
    // One string per call, so a single comparison checks which calls came, their order and the
    // text they carried.
    std::vector<std::string> calls;
    void editBoxEditingDidBegin(EditBox*) override { calls.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { calls.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        calls.push_back("changed " + text);
    }
    // Reads the text back from the box instead of from an argument, which shows that the box still
    // holds it when Return is reported.
    void editBoxReturn(EditBox* box) override { calls.push_back("return " + box->getText()); }
};

// Runs the boxes in the headless scene and listens to the keyboard switch, so a test can check the
// focus, the delegate calls and the keyboard changes together.
class EditBoxTest : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        // The hook captures this fixture, so the one it replaces is kept and must be put back
        // before the fixture is destroyed.
        previousHook_ = Keyboard::setHook([this](bool open) { keyboard_.push_back(open); });
    }
    void TearDown() override {
        // The base goes first, while the hook is still ours: a keyboard change during its teardown
        // lands in keyboard_, which is still alive, and not in the previous hook.
        HeadlessFixture::TearDown();
        Keyboard::setHook(previousHook_);
    }

    // A 400 x 80 box with its bottom left at `origin`.
    RefPtr<EditBox> addBox(Vec2 origin, RecordingDelegate* delegate) {
        auto box = EditBox::create(Size(400, 80));
        // With the anchor in the corner, tap points follow from the origin: a box at (100, 100)
        // covers x 100 to 500 and y 100 to 180, so a tap at (300, 140) hits its middle.
        box->setAnchorPoint(Vec2(0, 0));
        box->setPosition(origin);
        box->setDelegate(delegate);
        // The scene keeps its own reference, so a box lives on after a test drops the returned
        // pointer.
        scene().addChild(box);
        return box;
    }

    // Sends the text, then runs a frame for the focused box to take it. `this->` is needed because
    // the parameter hides the method of the same name.
    void typeAndStep(const std::string& text) {
        this->text(text);
        step();
    }

    std::vector<bool> keyboard_; // every change the keyboard hook saw
    Keyboard::Hook previousHook_;
};

TEST_F(EditBoxTest, ATapFocusesAndTypedTextIsCutToTheLimitInCharacters) {
    RecordingDelegate delegate;
    auto box = addBox(Vec2(100, 100), &delegate);
    box->setMaxLength(5);

    typeAndStep("ignored");
    EXPECT_EQ(box->getText(), "") << "no focus yet, nothing typed";

    tap(300, 140);
    step();
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(keyboard_, std::vector<bool>{true});

    typeAndStep("Việ");
    // Three of the five characters are used, so only "t" and the space still fit. The result is 7
    // bytes long, which a limit counted in bytes would have cut shorter.
    typeAndStep("t Nam");
    EXPECT_EQ(box->getText(), "Việt ") << "five characters, whatever their byte length";
    typeAndStep("x");
    EXPECT_EQ(box->getText(), "Việt ") << "a full box takes nothing more, and reports nothing";
    // One "changed" for each insertion that altered the text, carrying the text after the cut; the
    // "x" that found no room adds none.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"begin", "changed Việ", "changed Việt "}));
}

// Which field takes the keys, and where the next letter goes: a frame lines the box and a caret
// stands after the text while it has focus; the caret blinks every half second, but each change of
// the text shows it steadily again; both go with the focus, to the other box too.
TEST_F(EditBoxTest, TheFocusedBoxShowsAFrameAndACaretAfterItsText) {
    auto box = addBox(Vec2(100, 100), nullptr);
    auto other = addBox(Vec2(100, 300), nullptr);
    // Reads the position afresh at each call, so the same lambda serves before and after typing.
    const auto caretX = [&] { return box->getCaret()->getPosition().x; };
    const auto shows = [](const RefPtr<EditBox>& b) {
        return std::pair(b->getFocusFrame()->isVisible(), b->getCaret()->isVisible());
    };
    EXPECT_EQ(shows(box), std::pair(false, false));

    tap(300, 140);
    step();
    EXPECT_EQ(shows(box), std::pair(true, true));
    const float emptyX = caretX();
    EXPECT_LT(emptyX, box->getTextLabel()->getPosition().x + 1) << "at the start of an empty box";

    typeAndStep("ab");
    const Label& label = *box->getTextLabel();
    EXPECT_GE(caretX(), label.getPosition().x + label.getContentSize().width);
    EXPECT_GT(caretX(), emptyX);

    step(30); // half a second after the typing
    EXPECT_FALSE(box->getCaret()->isVisible());
    EXPECT_TRUE(box->getFocusFrame()->isVisible());
    step(30);
    EXPECT_TRUE(box->getCaret()->isVisible());
    // 20 frames into the visible half, one for typing and 25 more make 46, past the 30 at which
    // the caret would have blinked off. It is still visible only because the typing restarted the
    // count.
    step(20);
    typeAndStep("c");
    step(25);
    EXPECT_TRUE(box->getCaret()->isVisible()) << "steady for half a second after the change";

    tap(300, 340);
    step();
    EXPECT_EQ(shows(box), std::pair(false, false));
    EXPECT_EQ(shows(other), std::pair(true, true));
    // No frame is run after this: the frame and the caret must go as soon as the keyboard closes.
    other->closeKeyboard();
    EXPECT_EQ(shows(other), std::pair(false, false));
}

TEST_F(EditBoxTest, BackspaceRemovesOneWholeCharacter) {
    RecordingDelegate delegate;
    auto box = addBox(Vec2(0, 0), &delegate);
    box->openKeyboard();
    // One, three and two bytes long, so the three Backspaces must remove 2, 3 and 1 bytes.
    typeAndStep("a日é");
    const std::vector<std::string> expected = {"a日", "a", ""};
    for (const std::string& left : expected) {
        key(KeyCode::Backspace);
        step();
        EXPECT_EQ(box->getText(), left);
    }
    // Forgets the calls made so far, so that the check below sees only the Backspace on the empty
    // box.
    delegate.calls.clear();
    key(KeyCode::Backspace);
    step();
    EXPECT_TRUE(delegate.calls.empty()) << "nothing to delete, nothing reported";
}

TEST_F(EditBoxTest, PasswordShowsOneBulletPerCharacterAndKeepsTheText) {
    auto box = addBox(Vec2(0, 0), nullptr);
    box->setInputFlag(EditBox::InputFlag::Password);
    box->setText("pässwörd");
    EXPECT_EQ(box->getText(), "pässwörd");
    std::string bullets;
    // Eight characters but ten bytes, as "ä" and "ö" take two each: a mask made per byte would
    // show ten bullets.
    for (int i = 0; i < 8; ++i)
        bullets += "\xE2\x80\xA2";
    EXPECT_EQ(box->getTextLabel()->getString(), bullets);

    // Changing the flag alone must redraw the label; the text is not set again.
    box->setInputFlag(EditBox::InputFlag::Plain);
    EXPECT_EQ(box->getTextLabel()->getString(), "pässwörd");
}

TEST_F(EditBoxTest, PlaceholderShowsOnlyWhileTheTextIsEmpty) {
    auto box = addBox(Vec2(0, 0), nullptr);
    box->setPlaceholder("field_chat");
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
    EXPECT_FALSE(box->getTextLabel()->isVisible());
    box->setText("hi");
    EXPECT_FALSE(box->getPlaceholderLabel()->isVisible());
    EXPECT_TRUE(box->getTextLabel()->isVisible());
}

TEST_F(EditBoxTest, ATextTooLongForTheBoxShowsItsEndWhileEditing) {
    auto box = addBox(Vec2(0, 0), nullptr);
    box->setText(std::string(60, 'W'));
    const Label& label = *box->getTextLabel();
    // If the text fitted into the box's width of 400, the two edge checks below would prove
    // nothing about scrolling.
    ASSERT_GT(label.getContentSize().width, 400);
    EXPECT_EQ(label.getBoundingBox().minX(), 10) << "the beginning, after the padding";
    box->openKeyboard();
    // The same padding of 10 on the right side: 400 - 10 = 390.
    EXPECT_EQ(label.getBoundingBox().maxX(), 390) << "the end, where typing happens";
}

TEST_F(EditBoxTest, ReturnTellsTheDelegateThenEndsEditing) {
    RecordingDelegate delegate;
    auto box = addBox(Vec2(0, 0), &delegate);
    box->openKeyboard();
    typeAndStep("gg");
    key(KeyCode::Enter);
    step();
    // "return" comes before "end", so the delegate can use the text while the box is still
    // editing.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"begin", "changed gg", "return gg", "end"}));
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(keyboard_, (std::vector<bool>{true, false}));
}

TEST_F(EditBoxTest, ControlCharactersAndBrokenBytesAreNotTyped) {
    auto box = addBox(Vec2(0, 0), nullptr);
    box->openKeyboard();
    // The tab, the newline and the stray byte are dropped and the letters around them kept. The
    // literal is split because "c" would otherwise join the \xFF escape.
    typeAndStep("a\tb\n\xFF"
                "c");
    EXPECT_EQ(box->getText(), "abc");
    box->setText("x\ry");
    EXPECT_EQ(box->getText(), "xy") << "setText cleans the same way";
}

TEST_F(EditBoxTest, FocusMovesBetweenBoxesAndTheOldOneEndsEditing) {
    RecordingDelegate first, second;
    auto a = addBox(Vec2(0, 0), &first);
    auto b = addBox(Vec2(0, 200), &second);
    tap(50, 40);
    step();
    typeAndStep("1");
    tap(50, 240);
    step();
    typeAndStep("2");
    EXPECT_EQ(a->getText(), "1");
    EXPECT_EQ(b->getText(), "2");
    EXPECT_EQ(first.calls.back(), "end");
    EXPECT_TRUE(b->isEditing());

    // Outside both boxes, which cover x 0 to 400 and y 0 to 80 and 200 to 280.
    tap(900, 600);
    step();
    EXPECT_TRUE(b->isEditing()) << "a tap elsewhere is the owner's to handle";
}

TEST_F(EditBoxTest, ABoxThatLeavesTheSceneOrDiesStopsTakingText) {
    RecordingDelegate delegate;
    auto box = addBox(Vec2(0, 0), &delegate);
    box->openKeyboard();
    delegate.calls.clear();
    // `box` still holds a reference here, so the box outlives its removal and can be asked about
    // its state.
    box->removeFromParent();
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(delegate.calls.empty()) << "the delegate may be leaving too: it is not called";
    EXPECT_FALSE(Keyboard::isOpen());

    auto doomed = addBox(Vec2(0, 0), nullptr);
    doomed->openKeyboard();
    doomed.reset();
    scene().removeAllChildren(); // the scene held the last reference: the box is destroyed here
    EXPECT_FALSE(Keyboard::isOpen());
    typeAndStep("no one listens"); // must not reach the destroyed box
}

TEST_F(EditBoxTest, AnInvisibleBoxIgnoresTaps) {
    auto box = addBox(Vec2(0, 0), nullptr);
    box->setVisible(false);
    // This point lies inside the box, so only its invisibility can keep it from taking the focus.
    tap(50, 40);
    step();
    EXPECT_FALSE(box->isEditing());
}

// --- text fields: the delegate may refuse ---

// Refuses insertions once the text is longer than 10 bytes, like the map editor's field.
struct LimitingDelegate : TextFieldDelegate {
    // Every insertion the field proposed, the refused ones included, since it is recorded before
    // the answer.
    std::vector<std::string> offered;
    // Returned as the answer to an attach, where true means refuse, as it does for an insertion.
    bool refuseAttach = false;
    bool onTextFieldAttachWithIME(TextField*) override { return refuseAttach; }
    bool onTextFieldInsertText(TextField* field, const char* text, std::size_t length) override {
        offered.emplace_back(text, length);
        // Measures the text before the insertion: at 10 bytes "k" is still let in and makes 11,
        // then "l" is refused.
        return field->getText().size() > 10;
    }
};

using TextFieldTest = EditBoxTest;

TEST_F(TextFieldTest, TheDelegateRefusesInsertionsAndSeesTheReturnKeyAsANewline) {
    auto field = TextField::create("Input object type", "Arial", 35);
    LimitingDelegate delegate;
    field->setDelegate(&delegate);
    scene().addChild(field);
    field->openKeyboard();
    typeAndStep("abcdefghij");
    typeAndStep("k");
    typeAndStep("l");
    EXPECT_EQ(field->getText(), "abcdefghijk") << "11 bytes reached: the next insertion is refused";

    // The text is still 11 bytes long, so the delegate refuses the newline just as it refused "l".
    key(KeyCode::Enter);
    step();
    EXPECT_EQ(delegate.offered.back(), "\n");
    EXPECT_TRUE(field->isEditing()) << "the refused newline keeps the field editing";

    // One byte is under the limit, so the delegate now accepts the newline, and that ends the
    // editing.
    field->setText("c");
    key(KeyCode::Enter);
    step();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->getText(), "c") << "the newline is never part of the text";
}

TEST_F(TextFieldTest, ARefusedAttachLeavesTheKeyboardClosed) {
    auto field = TextField::create("", "Arial", 35);
    LimitingDelegate delegate;
    delegate.refuseAttach = true;
    field->setDelegate(&delegate);
    scene().addChild(field);
    field->openKeyboard();
    EXPECT_FALSE(field->isEditing());
    // The hook must not be called at all; opening and closing again would leave two entries.
    EXPECT_TRUE(keyboard_.empty());
}

TEST_F(TextFieldTest, WithoutDimensionsTheFieldTakesTheSizeOfWhatItShows) {
    auto field = TextField::create("placeholder", "Arial", 35);
    // Copied before the text is set, as the size to expect while only the placeholder shows.
    const Size placeholder = field->getPlaceholderLabel()->getContentSize();
    EXPECT_EQ(field->getContentSize(), placeholder);
    field->setText("ab");
    EXPECT_EQ(field->getContentSize(), field->getTextLabel()->getContentSize());

    // Created with dimensions, the field keeps them whatever text it is given.
    auto fixed = TextField::create("placeholder", Size(300, 60), TextHAlignment::Center, "Arial", 35);
    fixed->setText("ab");
    EXPECT_EQ(fixed->getContentSize(), Size(300, 60));
}

} // namespace
} // namespace engine
