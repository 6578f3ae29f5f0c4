// What the game and the server must agree on is written once, in common/: the protocol's codes, the
// screens, results, ways to leave and emotions, the web API's answer codes, the bag rules and the
// field's geometry. These tests read the sources of both sides (comments left out) and fail when a
// bare number takes one of those places again, or when a shared value gets a second definition.
// The same check, by hand: `grep -rnE '\{\s*2[0-9]{2}\s*,\s*fits<' src server`.

#include "tests/layout/SourceTree.h"
#include "tests/support/Files.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = layout::fs;

// `text` with its // and /* */ comments blanked out (lines kept, so that a finding keeps its line);
// texts in quotes, raw texts and character literals are kept as they are.
std::string withoutComments(const std::string& text) {
    std::string out = text;
    enum class In { Code, Line, Block, Quote } in = In::Code;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i], next = i + 1 < out.size() ? out[i + 1] : '\0';
        switch (in) {
        case In::Code:
            if (c == '/' && next == '/') {
                in = In::Line, out[i] = ' ';
            } else if (c == '/' && next == '*') {
                in = In::Block, out[i] = ' ';
            } else if (c == 'R' && next == '"') { // R"delimiter( ... )delimiter"
                const std::size_t open = out.find('(', i);
                const std::string close = ")" + out.substr(i + 2, open - i - 2) + "\"";
                i = std::min(out.find(close, open), out.size()) + close.size() - 1;
            } else if (c == '\'') {
                i += next == '\\' ? 3 : 2; // 'x' or '\x'
            } else if (c == '"') {
                in = In::Quote;
            }
            break;
        case In::Line:
            if (c == '\n')
                in = In::Code;
            else
                out[i] = ' ';
            break;
        case In::Block:
            if (c == '*' && next == '/') in = In::Code, out[i + 1] = ' ';
            if (c != '\n') out[i] = ' ';
            break;
        case In::Quote:
            if (c == '\\')
                ++i;
            else if (c == '"')
                in = In::Code;
            break;
        }
    }
    return out;
}

// One source file of the checkout, comments left out.
struct Source {
    std::string path; // relative to the checkout
    std::string code;
};

std::vector<Source> sourcesOf(std::initializer_list<const char*> folders) {
    std::vector<Source> sources;
    for (const char* folder : folders)
        for (const auto& file : layout::sourcesUnder(folder))
            sources.push_back(
                {fs::relative(file, layout::kRoot).string(), withoutComments(testsupport::readFile(file))});
    return sources;
}

// "path:line: text" for each match of `pattern` in `sources`.
std::vector<std::string> findings(const std::vector<Source>& sources, const std::regex& pattern) {
    std::vector<std::string> found;
    for (const Source& source : sources) {
        for (std::sregex_iterator it(source.code.begin(), source.code.end(), pattern), end; it != end; ++it) {
            const auto at = source.code.begin() + it->position();
            const long line = 1 + std::count(source.code.begin(), at, '\n');
            found.push_back(source.path + ":" + std::to_string(line) + ": " + it->str());
        }
    }
    return found;
}

std::string listed(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

// A place where a shared value belongs under its name, written as a pattern of the bare number there.
struct BareNumber {
    const char* where;
    const char* pattern;
};

// The places are those where the numbers used to stand, and where they would most likely come back.
const BareNumber kBareNumbers[] = {
    {"an event row's code", R"(\{\s*\d{3}\s*,\s*fits<)"},
    {"an event table's first code", R"(Rows\s*,\s*\d{3}\s*\})"},
    {"a code compared with a number",
     R"(\bcode\s*(==|!=|<=|>=|<|>)\s*\d{3}\b|\b\d{3}\s*(==|!=|<=|>=|<|>)\s*code\b)"},
    {"a protocol value cast from a number",
     R"((static_cast<|\b)(EventCode|RequestCode|ErrorCode|ScreenCode|MatchResult|LeaveMode|Emotion|)"
     R"(PrivateRoomRefusal|AccountCode|PurchaseCode|UpdateRule|ClientCommand)>?[({]\s*\d)"},
    {"an event frame made from a number", R"((eventFrame|screenFrame|errorFrame|requestBody)\(\s*\d)"},
    {"a toast table's code", R"(\{\s*\d+\s*,\s*"txt_)"},
    {"a screen compared with a number", R"(\bscreen\s*(==|!=)\s*\d)"},
    {"a result compared with a number", R"(\bresult\s*(==|!=)\s*\d)"},
    {"a way to leave given as a number", R"(leaveGame\(\s*\d|\bmode\s*(==|!=)\s*\d)"},
    {"a request's emotion or way to leave checked against a number",
     R"(GetInt\(\)\s*(==|!=|<=|>=)\s*\d[^;]*(EmotionRequest|LeaveGameRequest))"},
    {"a web answer's code written as a number", R"re("(code|force_update)"\s*,\s*\d|"command"\s*,\s*"\d)re"},
    {"a bag's contents chosen by the clover as numbers", R"(clover\s*\?\s*\d)"},
    {"a hook rest point as numbers", R"(\{\s*(355|924|925)(\.0*)?f?\s*,\s*593)"},
};

TEST(SharedValues, NoBareProtocolNumberStandsWhereItsNameBelongs) {
    const std::vector<Source> sources = sourcesOf({"src", "server"});
    ASSERT_GT(sources.size(), 100u) << "the sources were not found under " << layout::kRoot;
    for (const BareNumber& bare : kBareNumbers)
        EXPECT_EQ(listed(findings(sources, std::regex(bare.pattern))), "") << bare.where;
}

// A shared value and the one file that may define it. The patterns catch a definition under any of
// the names a copy has had ("kBombBagBombs", "kCoinPacks", "kBlastRadius", ...).
struct SharedDefinition {
    const char* what;
    const char* pattern;
    const char* home;
};

const SharedDefinition kSharedDefinitions[] = {
    {"the event codes",
     R"(enum class (EventCode|ErrorCode|ScreenCode|MatchResult|PrivateRoomRefusal|Emotion)\b)",
     "common/net/EventCode.h"},
    {"the emotions' count", R"(\bk\w*Emotion(s|Count)\s*=\s*\d)", "common/net/EventCode.h"},
    {"the request codes and the ways to leave", R"(enum class (RequestCode|LeaveMode)\b)",
     "common/net/RequestCode.h"},
    {"the web API's codes",
     R"(enum class (AccountCode|PurchaseCode|UpdateRule|ClientCommand)\b|\bkWebSuccess\s*=)",
     "common/net/WebCode.h"},
    {"the bags' contents", R"(\bk\w*Bag(Bombs|Coins)\w*\s*=\s*\d)", "common/game/MatchRules.h"},
    {"the hook rest points", R"(\{\s*(355|924|925)(\.0*)?f?\s*,\s*593)", "common/game/MatchRules.h"},
    {"the field's width", R"(\bk\w*FieldWidth\w*\s*=\s*\d)", "common/game/MatchRules.h"},
    {"the TNT's reach", R"(\bk\w*(Tnt|TNT|Blast)\w*(Reach|Radius)\w*\s*=\s*\d)", "common/game/MatchRules.h"},
    {"the coin packs' count", R"(\bk\w*Packs?(Count)?\s*=\s*\d)", "common/game/CoinPacks.h"},
    {"the request packer", R"(std::string\s+packRequest\s*\([^)]*\)\s*\{)", "common/net/RequestPack.cpp"},
    {"sameName", R"(\bbool\s+sameName\s*\([^)]*\)\s*\{)", "common/net/SameName.h"},
    {"member()", R"(rapidjson::Value\s*\*\s*member\s*\([^)]*\)\s*\{)", "common/net/JsonRead.h"},
};

TEST(SharedValues, EachSharedValueIsDefinedInCommonAndNowhereElse) {
    const std::vector<Source> sources = sourcesOf({"src", "server", "common"});
    for (const SharedDefinition& shared : kSharedDefinitions) {
        const std::vector<std::string> found = findings(sources, std::regex(shared.pattern));
        std::vector<std::string> elsewhere;
        for (const std::string& line : found)
            if (!line.starts_with(std::string(shared.home) + ":")) elsewhere.push_back(line);
        EXPECT_FALSE(found.empty()) << shared.what << " are no longer defined in " << shared.home;
        EXPECT_EQ(listed(elsewhere), "") << shared.what << " are defined outside " << shared.home;
    }
}

// The comment filter is what keeps the tables above honest: a number in a comment is no finding, one
// in code is, and a "//" inside a text does not hide the code after it.
TEST(SharedValues, CommentsAreLeftOutAndCodeIsKept) {
    const std::regex row(R"(\{\s*\d{3}\s*,\s*fits<)");
    auto count = [&](const std::string& text) {
        const std::string code = withoutComments(text);
        return std::distance(std::sregex_iterator(code.begin(), code.end(), row), std::sregex_iterator());
    };
    EXPECT_EQ(count("// {204, fits<\"pi\">}\n"), 0);
    EXPECT_EQ(count("/* {204, fits<\"pi\">} */ x"), 0);
    EXPECT_EQ(count("a(\"http://x\"); {204, fits<\"pi\">}"), 1);
    EXPECT_EQ(count("/* a */ {204, fits<\"pi\">}"), 1);
    EXPECT_EQ(count("c == '\"' ? R\"x(// \")x\" : 0; {204, fits<\"pi\">}"), 1);
}

} // namespace
