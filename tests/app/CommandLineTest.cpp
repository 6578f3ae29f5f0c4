/*
 * Checks how a list of arguments becomes options or an error text, which runs want the local
 * server, and how a locale name becomes a language. The parsing tests go through one helper with
 * fixed default folders, then look at the options or the error in its result. Larger sets of cases
 * are tables of input and expected answer, walked by one loop, so a failure message has to say
 * which row it came from.
 */
#include "app/CommandLine.h"

#include "core/LanguageManager.h"

#include <gtest/gtest.h>

namespace oremarsh {
namespace {

// The arguments hold no program name, so an empty list is a plain start. The default folders
// differ from the "/d" and "/a" that tests pass, so a given folder can be told from a default.
ParseResult parse(std::vector<std::string> args) {
    return parseCommandLine(args, "/data", "/assets");
}

TEST(CommandLineTest, EveryOptionSetsItsField) {
    // Values are accepted both as the next argument and after an equals sign. The options in this
    // list have to agree with each other: --realtime needs --headless, and the screenshots at
    // frames 60 and 2 must not come after the last frame, 120.
    auto r = parse({"--headless", "--realtime", "--frames", "120", "--input", "in.txt", "--screenshot",
                    "60:out.png", "--screenshot=2:a/b:c.png", "--trace", "t.jsonl", "--data-dir", "/d",
                    "--assets", "/a", "--api", "http://127.0.0.1:9/", "--screen", "home"});
    ASSERT_TRUE(r.ok()) << r.error;
    const Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.realtime);
    EXPECT_EQ(o.frameLimit, 120u);
    EXPECT_EQ(o.inputPath, "in.txt");
    // An assertion that stops the test, because the lines below index both entries. Screenshots
    // keep the order they were given in, so frame 60 stays ahead of frame 2.
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_EQ(o.screenshots[0].frame, 60u);
    EXPECT_EQ(o.screenshots[0].path, "out.png");
    EXPECT_EQ(o.screenshots[1].frame, 2u);
    EXPECT_EQ(o.screenshots[1].path, "a/b:c.png"); // only the first colon splits
    EXPECT_EQ(o.tracePath, "t.jsonl");
    EXPECT_EQ(o.dataDir, "/d");
    EXPECT_EQ(o.assetsDir, "/a");
    EXPECT_EQ(o.apiUrl, "http://127.0.0.1:9/");
    EXPECT_EQ(o.screen, "home");
    EXPECT_EQ(parse({"--store", "decline"}).options.store, StoreAnswer::Decline);
    EXPECT_EQ(parse({"--store=approve"}).options.store, StoreAnswer::Approve);
    EXPECT_EQ(parse({"--lang", "ja"}).options.lang, LanguageManager::kJapanese);
    EXPECT_EQ(parse({"--lang=vi"}).options.lang, LanguageManager::kVietnamese);
    EXPECT_FALSE(parse({}).options.lang) << "no --lang: the desktop's locale decides";
    // Parsed apart from the long list above because --tool cannot be combined with --screen. Level
    // 25 is the highest one accepted; 26 is refused in the table of mistakes.
    auto tool = parse({"--tool", "preview", "--level", "25", "--tool-out", "scan.json"});
    ASSERT_TRUE(tool.ok()) << tool.error;
    EXPECT_EQ(tool.options.tool, DevTool::Preview);
    EXPECT_EQ(tool.options.toolLevel, 25);
    EXPECT_EQ(tool.options.toolOut, "scan.json");
    EXPECT_EQ(parse({"--tool=editor"}).options.tool, DevTool::Editor);
}

TEST(CommandLineTest, DefaultsFillWhatIsLeftOut) {
    auto r = parse({});
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.options.headless);
    EXPECT_FALSE(r.options.frameLimit);
    EXPECT_EQ(r.options.dataDir, "/data");
    EXPECT_EQ(r.options.assetsDir, "/assets");
    EXPECT_EQ(r.options.store, StoreAnswer::Approve);
    // Headless runs never fall back on the player's own folder: empty means a temporary one.
    EXPECT_EQ(parse({"--headless"}).options.dataDir, "");
    // A folder named on the command line wins over the headless default.
    EXPECT_EQ(parse({"--headless", "--data-dir", "/d"}).options.dataDir, "/d");
}

TEST(CommandLineTest, MistakesNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
        std::string expected; // part of the error text
    };
    // Rows cover bad values, missing values and options that do not go together. "-3" is taken as
    // the value of --frames and refused as a number, not treated as another option, and "12abc"
    // shows that trailing letters are not ignored. Levels are tried one step outside each end of
    // the range, at -1 and 26. Screenshot frame 11 with --frames 10 appears in both orders, so
    // that check cannot depend on which option comes first.
    const Case cases[] = {
        {{"--fly"}, "unknown option '--fly'"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "x"}, "positive whole number, got 'x'"},
        {{"--frames", "0"}, "positive whole number, got '0'"},
        {{"--frames", "-3"}, "positive whole number"},
        {{"--frames", "12abc"}, "positive whole number"},
        {{"--screenshot", "60"}, "FRAME:PATH"},
        {{"--screenshot", "0:a.png"}, "FRAME:PATH"},
        {{"--screenshot", "5:"}, "FRAME:PATH"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--api", "ftp://x"}, "http:// or https://"},
        {{"--trace", ""}, "--trace needs a value"},
        {{"--realtime"}, "--realtime needs --headless"},
        {{"--store", "maybe"}, "--store needs approve or decline, got 'maybe'"},
        {{"--lang", "fr"}, "--lang needs en, vi or ja, got 'fr'"},
        {{"--headless", "--frames", "10", "--screenshot", "11:a.png"}, "frame 11 comes after the last frame (--frames 10)"},
        {{"--screenshot", "11:a.png", "--headless", "--frames", "10"}, "frame 11 comes after the last frame"},
        {{"--tool", "scanner"}, "--tool needs preview or editor, got 'scanner'"},
        {{"--tool", "preview", "--level", "26"}, "from 0 to 25, got '26'"},
        {{"--tool", "preview", "--level", "-1"}, "from 0 to 25, got '-1'"},
        {{"--level", "3"}, "--level needs --tool preview"},
        {{"--tool", "editor", "--level", "3"}, "--level needs --tool preview"},
        {{"--tool-out", "x.txt"}, "--tool-out needs --tool"},
        {{"--tool", "editor", "--screen", "home"}, "--screen and --tool"},
        {{"--offline", "--api", "http://x"}, "--offline and --api"},
        {{"--offline", "--headless", "--local-server"}, "--offline and --local-server"},
        {{"--headless", "--local-server", "--api", "http://x"}, "--local-server and --api"},
        {{"--lan", "--offline"}, "--lan needs the local server"},
        {{"--lan", "--api", "http://x"}, "--lan needs the local server"},
    };
    for (const auto& c : cases) {
        auto r = parse(c.args);
        // Each row needs at least one argument, since the message reads the first.
        EXPECT_FALSE(r.ok()) << c.args[0];
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << "got: " << r.error;
    }
    // The limit is inclusive: with --frames 10, frame 10 is accepted and frame 11 is refused
    // above.
    EXPECT_TRUE(parse({"--headless", "--frames", "10", "--screenshot", "10:a.png"}).ok()) << "the last frame";
}

TEST(CommandLineTest, ADesktopRunStartsTheLocalServerUnlessToldOtherwise) {
    // A plain start wants the server; another API address, --offline, a headless run or a tool
    // turns it off. A headless run can still ask for it with --local-server.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{}, true},
        {{"--api", "http://127.0.0.1:9/"}, false},
        {{"--offline"}, false},
        {{"--headless"}, false},
        {{"--headless", "--local-server"}, true},
        {{"--tool", "editor"}, false},
    };
    for (const auto& [args, starts] : cases) {
        const auto r = parse(args);
        ASSERT_TRUE(r.ok()) << r.error;
        // The plain start has no first argument to print, so the message needs its own text for
        // that row.
        EXPECT_EQ(wantsLocalServer(r.options), starts) << (args.empty() ? "no options" : args[0]);
    }
}

TEST(CommandLineTest, HelpListsEveryOption) {
    // The search is for exact substrings with the value's placeholder included, so rewording
    // "--frames N" in the help means changing it here too.
    std::string help = commandLineHelp();
    for (const char* name :
         {"--headless", "--frames N", "--realtime", "--input FILE", "--screenshot FRAME:PATH", "--trace PATH",
          "--data-dir DIR", "--assets DIR", "--api URL", "--screen NAME", "--store approve|decline",
          "--verbose", "--tool preview|editor", "--level N", "--tool-out FILE", "--offline", "--local-server",
          "--lan", "--version", "--help"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

TEST(CommandLineTest, TheLocaleNamesTheLanguageBeforeItsTerritory) {
    // The language is what stands before the territory, encoding or modifier: "ja_JP.UTF-8" gives
    // "ja" and "vi@x" gives "vi". That part must match as a whole, so "jav" does not count as
    // "ja". Unsupported, empty and "C" locales give English.
    const std::pair<const char*, int> cases[] = {
        {"ja_JP.UTF-8", LanguageManager::kJapanese}, {"ja", LanguageManager::kJapanese},
        {"vi_VN", LanguageManager::kVietnamese},     {"vi@x", LanguageManager::kVietnamese},
        {"en_GB.UTF-8", LanguageManager::kEnglish},  {"C", LanguageManager::kEnglish},
        {"POSIX", LanguageManager::kEnglish},        {"", LanguageManager::kEnglish},
        {"jv_ID", LanguageManager::kEnglish},        {"jav", LanguageManager::kEnglish}, // Javanese is not ja
        {"fr_FR", LanguageManager::kEnglish},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(LanguageManager::languageOfLocale(locale), language) << locale;
}

} // namespace
} // namespace oremarsh
