// Every asset the game's code names exists in the built assets: files by path, sprite frames by name,
// text keys in every language table.
//
// The names are read from the string literals of src/: a path ("drawable/…", "raw/…", "fonts/…",
// "languages/…"), a frame name (a literal ending in ".png" without a folder), or a text key (a literal
// made of one of the key prefixes and lower-case words). New code is checked without listing it here.

#include "tests/support/Files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <rapidjson/document.h>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
const fs::path kSources = fs::path(OREMARSH_SOURCE_DIR) / "src";
const fs::path kAssets = fs::path(OREMARSH_BINARY_DIR) / "assets";

using testsupport::readFile;

// The first group of every match of `code` in the game's sources.
std::set<std::string> sourceMatches(const std::regex& code) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(kSources)) {
        auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::string text = readFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), code), end; it != end; ++it)
            found.insert((*it)[1]);
    }
    return found;
}

// Every string literal of the game's sources that matches `pattern`.
std::set<std::string> literalsMatching(const std::regex& pattern) {
    std::set<std::string> found;
    for (const auto& value : sourceMatches(std::regex(R"re("([^"\\\n]*)")re")))
        if (std::regex_match(value, pattern)) found.insert(value);
    return found;
}

std::set<std::string> registeredFrames() {
    std::set<std::string> frames;
    for (const auto& entry : fs::directory_iterator(kAssets / "drawable/plists")) {
        if (entry.path().extension() != ".plist") continue;
        pugi::xml_document doc;
        if (!doc.load_file(entry.path().c_str())) continue;
        for (auto frame : doc.child("frames").children("frame"))
            frames.insert(frame.attribute("name").value());
    }
    return frames;
}

TEST(NamesInCodeTest, EveryAssetPathExists) {
    auto paths = literalsMatching(std::regex(R"((drawable|raw|fonts|languages)/[A-Za-z0-9_./-]+\.[a-z]+)"));
    EXPECT_FALSE(paths.empty());
    for (const auto& path : paths)
        EXPECT_TRUE(fs::exists(kAssets / path)) << path;
}

TEST(NamesInCodeTest, EveryFrameNameIsInASheet) {
    auto frames = registeredFrames();
    for (const auto& name : literalsMatching(std::regex(R"([A-Za-z0-9_-]+\.png)")))
        EXPECT_TRUE(frames.count(name)) << name;
}

TEST(NamesInCodeTest, EverySkeletonAnimationIsInAFigure) {
    std::set<std::string> animations;
    for (const auto& entry : fs::directory_iterator(kAssets / "drawable/skel")) {
        if (entry.path().extension() != ".json") continue;
        rapidjson::Document doc;
        std::string text = readFile(entry.path());
        doc.Parse(text.c_str());
        if (!doc.IsObject() || !doc.HasMember("animations") || !doc["animations"].IsObject()) continue;
        const rapidjson::Value& figure =
            doc["animations"]; // const: rapidjson's const iterators compare cleanly in C++20
        for (const auto& animation : figure.GetObject())
            animations.insert(animation.name.GetString());
    }
    for (const auto& name :
         sourceMatches(std::regex(R"re((?:setAnimation|addAnimation)\(\s*0\s*,\s*"([^"]+)")re")))
        EXPECT_TRUE(animations.count(name)) << name;
}

TEST(NamesInCodeTest, EveryTextKeyIsInEveryLanguage) {
    auto keys = literalsMatching(std::regex(R"((bt|dg|field|item|txt)_[a-z_]+)"));
    for (const char* table : {"en.json", "vi.json", "ja.json"}) {
        rapidjson::Document doc;
        std::string text = readFile(kAssets / "languages" / table);
        doc.Parse(text.c_str());
        ASSERT_TRUE(doc.IsObject()) << table;
        for (const auto& key : keys)
            EXPECT_TRUE(doc.HasMember(key.c_str())) << table << ": " << key;
    }
}

} // namespace
