// The include rules of the tree: no circle among the game's files, and the libraries the engine wraps
// reached only through it.
//
// A file pair (Name.h with Name.cpp) is one unit; a unit includes another when any of its files names
// one of the other's in a quoted include. The same check, by hand: list a unit's quoted includes with
// `grep -n '#include "' src/ui/DialogWidget.*`.

#include "tests/layout/SourceTree.h"
#include "tests/support/Files.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = layout::fs;
using layout::kRoot;
using layout::sourcesUnder;

using Graph = std::map<std::string, std::set<std::string>>; // unit -> units it includes

// The game's includes are written from src/ ("ui/Toast.h"); a unit is its path there without extension.
Graph unitGraph() {
    static const std::regex quoted(R"(#include\s+"([^"]+)\.(h|cpp)\")");
    Graph graph;
    for (const auto& file : sourcesUnder("src")) {
        const std::string unit = fs::relative(file, kRoot / "src").replace_extension().string();
        auto& uses = graph[unit];
        const std::string text = testsupport::readFile(file);
        for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it)
            if (fs::exists(kRoot / "src" / ((*it)[1].str() + ".h")) && (*it)[1] != unit)
                uses.insert((*it)[1]);
    }
    return graph;
}

// One circle of `graph` as the units along it, or empty when there is none (depth-first search).
std::vector<std::string> findCircle(const Graph& graph) {
    enum class Mark { Open, Done };
    std::map<std::string, Mark> marks;
    std::vector<std::string> path;
    std::vector<std::string> circle;
    auto visit = [&](auto& self, const std::string& unit) -> bool {
        marks[unit] = Mark::Open;
        path.push_back(unit);
        auto uses = graph.find(unit);
        for (const auto& next : uses == graph.end() ? std::set<std::string>{} : uses->second) {
            auto mark = marks.find(next);
            if (mark == marks.end()) {
                if (self(self, next)) return true;
            } else if (mark->second == Mark::Open) {
                circle.assign(std::find(path.begin(), path.end(), next), path.end());
                circle.push_back(next);
                return true;
            }
        }
        path.pop_back();
        marks[unit] = Mark::Done;
        return false;
    };
    for (const auto& [unit, uses] : graph)
        if (!marks.count(unit) && visit(visit, unit)) return circle;
    return {};
}

std::string joined(const std::vector<std::string>& units) {
    std::string text;
    for (const auto& unit : units)
        text += (text.empty() ? "" : " -> ") + unit;
    return text;
}

TEST(IncludeRules, TheCircleFinderFindsACircleAndOnlyACircle) {
    EXPECT_EQ(joined(findCircle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}})), "a -> b -> c -> a");
    EXPECT_TRUE(findCircle({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}).empty());
}

TEST(IncludeRules, NoCircleAmongTheGamesUnits) {
    const Graph graph = unitGraph();
    ASSERT_GT(graph.size(), 10u) << "the game's sources were not found under " << (kRoot / "src");
    EXPECT_EQ(joined(findCircle(graph)), "");
}

// Libraries and the folders that may include them directly.
struct LibraryRule {
    const char* library;
    const char* pattern; // an angle-bracket include of the library
    std::vector<std::string> folders;
};

TEST(IncludeRules, WrappedLibrariesAreIncludedOnlyWhereTheyMayBe) {
    const std::vector<LibraryRule> rules = {
        {"SDL", R"(#include\s+<SDL)", {"engine/"}},
        {"libcurl", R"(#include\s+<curl/)", {"engine/"}},
        {"libsecret", R"(#include\s+<libsecret/)", {"engine/"}},
        {"Box2D", R"(#include\s+<box2d/)", {"engine/"}},
        {"msgpack-c", R"(#include\s+<msgpack)", {"engine/", "src/net/", "common/"}},
    };
    for (const auto& folder : {"src", "engine"}) {
        for (const auto& file : sourcesUnder(folder)) {
            const std::string path = fs::relative(file, kRoot).string();
            const std::string text = testsupport::readFile(file);
            for (const auto& rule : rules) {
                bool allowed = false;
                for (const auto& prefix : rule.folders)
                    allowed = allowed || path.starts_with(prefix);
                // The engine's headers are its public face: the libraries stay in its .cpp files.
                if (path.starts_with("engine/") && file.extension() == ".h") allowed = false;
                EXPECT_TRUE(allowed || !std::regex_search(text, std::regex(rule.pattern)))
                    << path << " includes " << rule.library;
            }
        }
    }
}

// The file a quoted include names: the game writes its own from src/, everything else from the root.
std::optional<fs::path> resolveInclude(const std::string& included) {
    for (const fs::path& base : {kRoot / "src", kRoot})
        if (fs::exists(base / included)) return base / included;
    return std::nullopt;
}

// The first angle-bracket include matching `library` that `file` reaches through its quoted includes,
// with the chain of files that leads to it; empty when it reaches none.
std::string chainTo(const fs::path& file, const std::regex& library) {
    static const std::regex quoted(R"re(#include\s+"([^"]+)")re");
    std::set<fs::path> seen;
    auto visit = [&](auto& self, const fs::path& at) -> std::string {
        if (!seen.insert(at).second) return {};
        const std::string text = testsupport::readFile(at);
        const std::string here = fs::relative(at, kRoot).string();
        std::smatch found;
        if (std::regex_search(text, found, library)) return here + " -> " + found.str();
        for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) {
            const std::optional<fs::path> next = resolveInclude((*it)[1]);
            if (!next) continue;
            if (std::string rest = self(self, *next); !rest.empty()) return here + " -> " + rest;
        }
        return {};
    };
    return visit(visit, file);
}

// The screens and the main scene include the socket client; the message format stays behind it.
TEST(IncludeRules, NoScreenOrSceneFileReachesMsgpack) {
    const std::regex msgpack(R"(#include\s+<msgpack[^>]*>)");
    for (const char* folder : {"src/ui", "src/scene"}) {
        for (const auto& file : sourcesUnder(folder))
            EXPECT_EQ(chainTo(file, msgpack), "");
    }
}

// What each layer may include (quoted includes are written from the tree's root there): the engine
// knows no game (of common/ only the JSON text helper, which depends on nothing); common/ stands on
// its own; the server uses common/ and nothing of the engine or the game.
TEST(IncludeRules, EachLayerIncludesOnlyItselfAndWhatLiesBelowIt) {
    struct LayerRule {
        const char* folder;
        std::vector<std::string> allowed; // include prefixes
    };
    const LayerRule rules[] = {
        {"engine", {"engine/", "common/net/JsonText.h"}},
        {"common", {"common/"}},
        {"server", {"server/", "common/"}},
    };
    static const std::regex quoted(R"re(#include\s+"([^"]+)")re");
    for (const LayerRule& rule : rules) {
        for (const auto& file : sourcesUnder(rule.folder)) {
            const std::string text = testsupport::readFile(file);
            for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) {
                const std::string included = (*it)[1];
                EXPECT_TRUE(std::any_of(rule.allowed.begin(), rule.allowed.end(),
                                        [&](const std::string& prefix) { return included.starts_with(prefix); }))
                    << fs::relative(file, kRoot).string() << " includes " << included;
            }
        }
    }
}

} // namespace
