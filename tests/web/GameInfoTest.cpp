// Reading the server discovery answer: what each kind of answer yields, and the bodies that yield
// nothing because a key the answer needs is missing or of another type.

#include "net/MGameInfo.h"

#include <gtest/gtest.h>

namespace {

// Feeds JSON texts straight to parseGameInfo, without server or scene, and checks the
// optional-like result. The tests pin down an order of reading: accessable first, then
// force_update, and these two decide which other keys are needed. A key that the chosen kind does
// not need may be missing or of the wrong type, while a needed one that is missing or mistyped
// empties the whole result. Inputs here put a wrongly typed value in an unneeded key to prove that
// it is skipped.
TEST(GameInfoTest, EachKindOfAnswerReadsItsOwnKeys) {
    // 65535 is the highest port accepted, and the numeric url would fail a string check if it were
    // read.
    auto playable = parseGameInfo(R"({"accessable":true,"force_update":3,"host":"g.example","port":65535,)"
                                  R"("gift":"","broadcast":"","url":7})");
    ASSERT_TRUE(playable);
    EXPECT_TRUE(playable->accessible);
    EXPECT_EQ(playable->forceUpdate, 3);
    EXPECT_EQ(playable->host, "g.example");
    EXPECT_EQ(playable->port, 65535);
    EXPECT_EQ(playable->gift, "");
    // An empty banner text is a present value, unlike the missing key in the next answer, which
    // leaves the optional empty.
    EXPECT_EQ(playable->broadcast, std::optional<std::string>(""));
    EXPECT_EQ(playable->url, ""); // not read for a version that may play

    auto noBanner = parseGameInfo(R"({"accessable":true,"force_update":3,"host":"h","port":1,"gift":"g"})");
    ASSERT_TRUE(noBanner);
    EXPECT_FALSE(noBanner->broadcast);
    EXPECT_FALSE(noBanner->resume) << "no features: the protocol as it always was";
    EXPECT_FALSE(announces(noBanner->features, kPrivateRoomFeature)) << "a server without the member announces nothing";

    auto extended = parseGameInfo(R"({"accessable":true,"force_update":3,"host":"h","port":1,"gift":"",)"
                                  R"("features":["resume","private-room"]})");
    ASSERT_TRUE(extended);
    EXPECT_TRUE(announces(extended->features, kPrivateRoomFeature));
    // Names are compared whole: "private" is a prefix of the announced "private-room" and still
    // does not match.
    EXPECT_FALSE(announces(extended->features, "private"));

    // With force_update 1 the url is needed, while the numeric host is passed over and stays
    // empty.
    auto update = parseGameInfo(R"({"accessable":true,"force_update":1,"url":"https://store/x","host":5})");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->url, "https://store/x");
    EXPECT_EQ(update->host, "");

    // These values need no further key, and an unknown or negative number is handed on unchanged
    // for the caller to judge.
    for (int value : {2, 0, -4, 99}) {
        auto other = parseGameInfo(R"({"accessable":true,"force_update":)" + std::to_string(value) + "}");
        ASSERT_TRUE(other) << value;
        EXPECT_EQ(other->forceUpdate, value);
    }

    auto closed =
        parseGameInfo(R"({"accessable":false,"reason":"Maintenance \u00e0 10h","force_update":"x"})");
    ASSERT_TRUE(closed);
    EXPECT_FALSE(closed->accessible);
    EXPECT_EQ(closed->reason, "Maintenance \xC3\xA0 10h");
}

// The match is exact and case-sensitive, so "Resume" leaves resume false, yet the answer itself is
// still read.
TEST(GameInfoTest, ResumeIsUsedOnlyWhenAnnounced) {
    const std::pair<const char*, bool> cases[] = {
        {R"("features":["resume"])", true},
        {R"("features":["rooms","resume","later"])", true}, // names this version does not know pass
        {R"("features":[])", false},
        {R"("features":["Resume"])", false},
    };
    for (const auto& [features, resume] : cases) {
        SCOPED_TRACE(features);
        // The prefix ends in a comma, so each case must be one complete member without a comma of
        // its own.
        auto info = parseGameInfo(std::string(R"({"accessable":true,"force_update":3,"host":"h","port":1,"gift":"",)") +
                                  features + "}");
        ASSERT_TRUE(info);
        EXPECT_EQ(info->resume, resume);
    }
}

TEST(GameInfoTest, UnreadableAnswersYieldNothing) {
    // Must outlive bodies, whose last entry points into this string's buffer.
    const std::string deep(100000, '[');
    // Ports 0 and 65536 sit just outside the accepted range. Keys that may be absent, such as
    // broadcast and features, still reject the answer when present with a wrong type, even for one
    // bad element in the list.
    const char* const bodies[] = {
        "",
        "not json",
        R"({"accessable":true,"force_update":3,"host":"h","port":1,"gift":"")", // cut short
        "[]",
        "\"accessable\"",
        "null",
        R"({})",
        R"({"accessable":1,"force_update":3,"host":"h","port":1,"gift":""})",
        R"({"accessable":"true","force_update":3,"host":"h","port":1,"gift":""})",
        R"({"accessable":false})",
        R"({"accessable":false,"reason":null})",
        R"({"accessable":true})",
        R"({"accessable":true,"force_update":3.0})",
        R"({"accessable":true,"force_update":"3"})",
        R"({"accessable":true,"force_update":4294967299})",
        R"({"accessable":true,"force_update":3,"port":1,"gift":""})",
        R"({"accessable":true,"force_update":3,"host":"","port":1,"gift":""})",
        R"({"accessable":true,"force_update":3,"host":"h","port":0,"gift":""})",
        R"({"accessable":true,"force_update":3,"host":"h","port":65536,"gift":""})",
        R"({"accessable":true,"force_update":3,"host":"h","port":"4100","gift":""})",
        R"({"accessable":true,"force_update":3,"host":"h","port":1})",
        R"({"accessable":true,"force_update":3,"host":"h","port":1,"gift":null})",
        R"({"accessable":true,"force_update":3,"host":"h","port":1,"gift":"","broadcast":5})",
        R"({"accessable":true,"force_update":3,"host":"h","port":1,"gift":"","features":"resume"})",
        R"({"accessable":true,"force_update":3,"host":"h","port":1,"gift":"","features":["resume",1]})",
        R"({"accessable":true,"force_update":1})",
        R"({"accessable":true,"force_update":1,"url":["u"]})",
        "{\"accessable\":false,\"reason\":\"\xFF\xFE\"}", // not UTF-8
        deep.c_str(),                                     // must not recurse that deep
    };
    // The message is cut to 80 characters because the deepest body is 100000 long.
    for (const char* body : bodies)
        EXPECT_FALSE(parseGameInfo(body)) << std::string(body).substr(0, 80);
}

} // namespace
