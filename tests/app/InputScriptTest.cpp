#include "app/InputScript.h"

#include <gtest/gtest.h>

namespace oremarsh {
namespace {

using engine::InputEvent;
using Type = InputEvent::Type;
using Kind = ScriptedEvent::Kind;

TEST(InputScriptTest, ReadsEveryEventKindInFrameOrder) {
    auto script = parseInputScript("# a comment\n"
                                   "\n"
                                   "30 text  two  spaces kept\r\n"
                                   "10 tap 640 384.5\n"
                                   "12 down 1 2\n"
                                   "13 move 3 4\n"
                                   "14 up -5 6e1\n"
                                   "20 back\n"
                                   "40 background\n"
                                   "41 foreground\n");
    ASSERT_TRUE(script.ok()) << script.error;
    struct Expected {
        std::uint64_t frame;
        Kind kind;
        Type type;
        float x, y;
    };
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
    };
    ASSERT_EQ(script.events.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = script.events[i];
        EXPECT_EQ(e.frame, expected[i].frame) << i;
        EXPECT_EQ(e.kind, expected[i].kind) << i;
        if (e.kind != Kind::Input) continue;
        EXPECT_EQ(e.input.type, expected[i].type) << i;
        EXPECT_FLOAT_EQ(e.input.location.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(e.input.location.y, expected[i].y) << i;
    }
    EXPECT_EQ(script.events[5].input.key, engine::KeyCode::Back);
    EXPECT_EQ(script.events[7].input.text, " two  spaces kept");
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
        {"5 jump", "unknown event 'jump'"},
        {"5", "a frame number needs an event after it"},
        {"-1 back", "expected a frame number first"},
    };
    for (const auto& c : cases) {
        auto script = parseInputScript(c.text);
        EXPECT_FALSE(script.ok()) << c.text;
        EXPECT_TRUE(script.events.empty());
        EXPECT_NE(script.error.find(c.expected), std::string::npos) << c.text << " -> " << script.error;
    }
}

TEST(InputScriptTest, NamedKeysArePressedAndReleased) {
    auto script = parseInputScript("3 key space\n4 key b\n");
    ASSERT_TRUE(script.ok()) << script.error;
    ASSERT_EQ(script.events.size(), 4u);
    EXPECT_EQ(script.events[0].input.type, Type::KeyDown);
    EXPECT_EQ(script.events[0].input.key, engine::KeyCode::Space);
    EXPECT_EQ(script.events[1].input.type, Type::KeyUp);
    EXPECT_EQ(script.events[2].frame, 4u);
    EXPECT_EQ(script.events[2].input.key, engine::KeyCode::B);
}

TEST(InputScriptTest, MissingFileIsAnError) {
    auto script = loadInputScript("/nonexistent/input.txt");
    EXPECT_NE(script.error.find("cannot read the input file"), std::string::npos);
}

} // namespace
} // namespace oremarsh
