/*
 * Checks the text format of scripted input in both directions: parseInputScript and
 * loadInputScript turn text into events or an error, and scriptLine turns one event back into a
 * line. A script line starts with its frame number and may yield two events, a press and its
 * release. The last test feeds written lines back into the parser, so writer and parser have to
 * change together.
 */
#include "app/InputScript.h"

#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

namespace oremarsh {
namespace {

using engine::InputEvent;
using Type = InputEvent::Type;
using Kind = ScriptedEvent::Kind;

TEST(InputScriptTest, ReadsEveryEventKindInFrameOrder) {
    // The text line for frame 30 stands before the one for frame 10, so the result has to be
    // sorted. The comment and the blank line yield nothing, and the text line ends in a carriage
    // return that must not reach the typed text.
    auto script = parseInputScript("# a comment\n"
                                   "\n"
                                   "30 text  two  spaces kept\r\n"
                                   "10 tap 640 384.5\n"
                                   "12 down 1 2\n"
                                   "13 move 3 4\n"
                                   "14 up -5 6e1\n"
                                   "20 back\n"
                                   "40 background\n"
                                   "41 foreground\n"
                                   "50 wait \"event\":\"screen\",\"name\":\"shop\"\n");
    ASSERT_TRUE(script.ok()) << script.error;
    struct Expected {
        std::uint64_t frame;
        Kind kind;
        Type type;
        float x, y;
    };
    // Nine script lines give eleven events. The tap at 10 goes down at 10 and up at 11, while back
    // is pressed and released within frame 20. Coordinates may be negative or carry an exponent:
    // 6e1 reads as 60.
    const Expected expected[] = {
        {10, Kind::Input, Type::TouchDown, 640, 384.5f},
        {11, Kind::Input, Type::TouchUp, 640, 384.5f},
        {12, Kind::Input, Type::TouchDown, 1, 2},
        {13, Kind::Input, Type::TouchMove, 3, 4},
        {14, Kind::Input, Type::TouchUp, -5, 60},
        {20, Kind::Input, Type::KeyDown, 0, 0},
        {20, Kind::Input, Type::KeyUp, 0, 0},
        {30, Kind::Input, Type::Text, 0, 0},
        {40, Kind::Background, Type::TouchDown, 0, 0},
        {41, Kind::Foreground, Type::TouchDown, 0, 0},
        {50, Kind::Wait, Type::TouchDown, 0, 0},
    };
    // The loop and the fixed indices below rely on this count.
    ASSERT_EQ(script.events.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = script.events[i];
        EXPECT_EQ(e.frame, expected[i].frame) << i;
        EXPECT_EQ(e.kind, expected[i].kind) << i;
        // Only input events have a type and a location to compare; the other rows just fill those
        // columns.
        if (e.kind != Kind::Input) continue;
        EXPECT_EQ(e.input.type, expected[i].type) << i;
        EXPECT_FLOAT_EQ(e.input.location.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(e.input.location.y, expected[i].y) << i;
    }
    EXPECT_EQ(script.events[5].input.key, engine::KeyCode::Back);
    // One space separates the word text from what is typed. The second one belongs to the text, as
    // do the two between the words.
    EXPECT_EQ(script.events[7].input.text, " two  spaces kept");
    // The awaited text is kept as written, with its quotes and commas.
    EXPECT_EQ(script.events[10].awaited, R"("event":"screen","name":"shop")");
}

TEST(InputScriptTest, MalformedLinesNameTheLineAndTheProblem) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"tap 1 2", "input line 1: expected a frame number first, got 'tap'"},
        {"\n5 tap 1", "input line 2: 'tap' needs two numbers X Y"},
        {"5 tap 1 y", "'tap' needs two numbers"},
        {"5 tap 1 2 3", "'tap' takes only X Y"},
        {"5 back now", "'back' takes no arguments"},
        {"5 key", "unknown key ''"},
        {"5 key escape", "unknown key 'escape'"},
        {"5 key space now", "'key' takes no arguments"},
        {"5 text", "'text' needs the text to type"},
        {"5 wait", "'wait' needs the trace text to wait for"},
        {"5 jump", "unknown event 'jump'"},
        {"5", "a frame number needs an event after it"},
        {"-1 back", "expected a frame number first"},
        {"5 tap nan 1", "'tap' needs finite numbers, got 'nan 1'"},
        {"5 down 1 -inf", "'down' needs finite numbers, got '1 -inf'"},
        {"5 move infinity 2", "'move' needs finite numbers"},
        {"4294967296 back", "frame 4294967296 is past the last one, 4294967295"},
        {"18446744073709551615 tap 1 1", "is past the last one"}, // its release would be frame 0
    };
    for (const auto& c : cases) {
        auto script = parseInputScript(c.text);
        EXPECT_FALSE(script.ok()) << c.text;
        // A refused script carries an error and no events.
        EXPECT_TRUE(script.events.empty());
        EXPECT_NE(script.error.find(c.expected), std::string::npos) << c.text << " -> " << script.error;
    }
}

TEST(InputScriptTest, NamedKeysArePressedAndReleased) {
    auto script = parseInputScript("3 key space\n4 key b\n");
    ASSERT_TRUE(script.ok()) << script.error;
    // Each key line gives a press and then a release, so the line for frame 4 begins at index 2.
    ASSERT_EQ(script.events.size(), 4u);
    EXPECT_EQ(script.events[0].input.type, Type::KeyDown);
    EXPECT_EQ(script.events[0].input.key, engine::KeyCode::Space);
    EXPECT_EQ(script.events[1].input.type, Type::KeyUp);
    EXPECT_EQ(script.events[2].frame, 4u);
    EXPECT_EQ(script.events[2].input.key, engine::KeyCode::B);
}

TEST(InputScriptTest, AMissingFileOrAFolderIsAnError) {
    EXPECT_NE(loadInputScript("/nonexistent/input.txt").error.find("cannot read the input file"), std::string::npos);
    testsupport::TempDirectory dir;
    // Linux lets a folder be opened for reading and fails only at the read, so the message has to
    // name this case itself.
    EXPECT_EQ(loadInputScript(dir.path().string()).error,
              "cannot read the input file '" + dir.path().string() + "': it is a folder");
}

// The last frame itself is good: its tap is released one frame later, not at frame 0.
TEST(InputScriptTest, ATapOnTheLastFrameIsReleasedAfterIt) {
    auto script = parseInputScript("4294967295 tap 1 1\n");
    ASSERT_TRUE(script.ok()) << script.error;
    ASSERT_EQ(script.events.size(), 2u);
    // The release lands on 4294967296, a frame no script line may name but which the wider event
    // frame can hold.
    EXPECT_EQ(script.events[1].frame, kLastFrame + 1);
}

// However long the input, a message quotes a short prefix of it, and a line too long to be a script
// line stops the parse where it becomes too long.
TEST(InputScriptTest, MessagesQuoteOnlyAShortPrefixOfLongInput) {
    const std::string word(1'000'000, 'w');
    struct Case {
        std::string text;
        std::string expected;
    };
    // A quoted word is cut to 40 characters and three dots, so 200 letters show as 40. The
    // overlong lines are not quoted at all; a valid first line does not hide the one after it.
    const Case cases[] = {
        {"5 " + std::string(200, 'w'), "unknown event '" + std::string(40, 'w') + "...' ("},
        {std::string(300, '7') + " back", "got '" + std::string(40, '7') + "...'"},
        {"5 key " + std::string(100, 'k'), "unknown key '" + std::string(40, 'k') + "...' ("},
        {"1 back\n5 " + word, "input line 2: longer than 4096 bytes"},
        {"5 text " + word, "input line 1: longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        auto script = parseInputScript(c.text);
        // The failure output is cut as well, so a message that did quote the whole input would not
        // flood the log.
        EXPECT_NE(script.error.find(c.expected), std::string::npos) << script.error.substr(0, 200);
        EXPECT_LT(script.error.size(), 200u);
    }
    // The prefix before the letters is 7 bytes long, so this line has exactly 4096 bytes: the
    // limit itself is still accepted.
    EXPECT_TRUE(parseInputScript("5 text " + std::string(kMaxLineBytes - 7, 't')).ok());
}

// What --record writes is read back to the same events, coordinates to the last bit.
TEST(InputScriptTest, RecordedLinesReadBackToTheSameEvents) {
    // Each line here gives exactly one event, which is why tap, back and key, which expand to two,
    // are left out. The text line checks that outer spaces and characters beyond ASCII survive.
    const char* lines[] = {"7 down 100.33333 0.1", "8 move -3.5 767.999", "9 up 1280 0",  "10 keydown space",
                           "10 keyup space",       "11 keydown back",     "12 keyup tab", "13 text  hé 日本 ",
                           "14 background",        "15 foreground",       "16 wait \"event\":\"dialog\",\"type\":1"};
    for (const char* line : lines) {
        const InputScript script = parseInputScript(line);
        ASSERT_TRUE(script.ok()) << line << ": " << script.error;
        ASSERT_EQ(script.events.size(), 1u) << line;
        EXPECT_EQ(scriptLine(script.events[0]), line);
    }
    ScriptedEvent odd{3, Kind::Input, {}, {}};
    // Neither third has an exact binary or short decimal form. Written with six digits, 0.333333
    // would read back as a different float and fail the exact comparison.
    odd.input.location = {1.0f / 3.0f, 2.0f / 3.0f};
    const InputScript back = parseInputScript(scriptLine(odd));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.events[0].input.location.x, odd.input.location.x);
    EXPECT_EQ(back.events[0].input.location.y, odd.input.location.y);

    ScriptedEvent unnamed{3, Kind::Input, {}, {}};
    unnamed.input.type = Type::KeyUp; // a key no script names
    // An event that no line can express gives an empty string.
    EXPECT_EQ(scriptLine(unnamed), "");
    ScriptedEvent twoLines{3, Kind::Input, {}, {}};
    twoLines.input.type = Type::Text;
    // Written out, the line break would split this into two lines, and the second, b, would be
    // refused for having no frame number.
    twoLines.input.text = "a\nb";
    EXPECT_EQ(scriptLine(twoLines), "");
}

} // namespace
} // namespace oremarsh
