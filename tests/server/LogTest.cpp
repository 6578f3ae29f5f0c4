// The log's JSON form: outside text in a string never breaks the line, nor the object around it.

#include "server/Log.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

namespace {

TEST(LogTest, OutsideTextBecomesAJsonStringThatParsesBack) {
    struct Case {
        const char* text;
        const char* parsed; // the string's value read back
    };
    const Case cases[] = {
        {"alice", "alice"},
        {R"(say "hi")", R"(say "hi")"},
        {R"(back\slash)", R"(back\slash)"},
        {"line\nbreak\ttab", "line?break?tab"},
        {"\xc3\xa9t\xc3\xa9", "??t??"}, // non-ASCII bytes, whole or broken, never reach the line as they are
        {"\x7f\x01", "??"},
    };
    for (const Case& c : cases) {
        const std::string quoted = server::jsonString(c.text);
        rapidjson::Document json;
        json.Parse(("{\"v\":" + quoted + "}").c_str());
        ASSERT_TRUE(json.IsObject()) << quoted;
        EXPECT_STREQ(json["v"].GetString(), c.parsed) << quoted;
    }
}

} // namespace
