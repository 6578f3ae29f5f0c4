/*
 * Turns the program's arguments into an Options value or one error text, and prints the help from
 * the same table that drives the parsing. Each table row pairs an option's name with a function
 * that checks its value and stores it. The parser finds the row, works out where the value comes
 * from and calls that function, stopping at the first error. Rules that involve two options wait
 * until every argument has been read, so the order on the command line does not matter to them.
 * Defaults for the folders are filled in last.
 */
#include "app/CommandLine.h"

#include "core/LanguageManager.h"

#include "common/game/PracticeMaps.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <string>

namespace oremarsh {
namespace {

// One option: its name, its value's name in the help text (empty = a switch) and what it sets.
struct OptionRule {
    const char* name;
    // Must not be null: the parser and the help text read its first character to tell a switch
    // from an option with a value.
    const char* value;
    const char* help;
    std::function<std::string(Options&, const std::string&)> apply; // returns an error text or ""
};

// Accepts decimal digits only. from_chars takes no plus sign, leading space or, for an unsigned
// type, minus sign; the ptr test refuses trailing text such as "12x", and a number too large for
// 64 bits comes back as an error in ec.
std::optional<std::uint64_t> parseWholeNumber(const std::string& text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::string setFrames(Options& o, const std::string& v) {
    auto n = parseWholeNumber(v);
    if (!n || *n == 0) return "--frames needs a positive whole number, got '" + v + "'";
    o.frameLimit = n;
    return "";
}

std::string addScreenshot(Options& o, const std::string& v) {
    auto colon = v.find(':');
    // Splits at the first colon, so the path may contain more of them: "30:out.png" gives frame 30
    // and "out.png". Without a colon frame stays empty, which ends the next test before colon + 1
    // could wrap round to 0. "30:" is refused because nothing follows the colon.
    auto frame = colon == std::string::npos ? std::nullopt : parseWholeNumber(v.substr(0, colon));
    if (!frame || *frame == 0 || colon + 1 >= v.size())
        return "--screenshot needs FRAME:PATH with a positive frame number, got '" + v + "'";
    o.screenshots.push_back({*frame, v.substr(colon + 1)});
    return "";
}

// Shared by the plain text options: the table binds the field and the option name, leaving the two
// parameters that apply passes. An empty value, as in "--input=", is refused, so an empty field
// afterwards means the option was not given.
std::string setText(std::string Options::*field, const char* option, Options& o, const std::string& v) {
    if (v.empty()) return std::string(option) + " needs a value";
    o.*field = v;
    return "";
}

std::string setApiUrl(Options& o, const std::string& v) {
    // rfind with position 0 can match only at the start, which makes it a prefix test. It is
    // case-sensitive, and it also refuses an empty address.
    if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
        return "--api needs an http:// or https:// address, got '" + v + "'";
    o.apiUrl = v;
    return "";
}

std::string setStore(Options& o, const std::string& v) {
    // The comma operator stores the choice first and then yields the empty string that means
    // success.
    if (v == "approve") return o.store = StoreAnswer::Approve, std::string();
    if (v == "decline") return o.store = StoreAnswer::Decline, std::string();
    return "--store needs approve or decline, got '" + v + "'";
}

std::string setTool(Options& o, const std::string& v) {
    if (v == "preview") return o.tool = DevTool::Preview, std::string();
    if (v == "editor") return o.tool = DevTool::Editor, std::string();
    return "--tool needs preview or editor, got '" + v + "'";
}

std::string setToolLevel(Options& o, const std::string& v) {
    auto n = parseWholeNumber(v);
    // The range is checked on the 64-bit value, before the cast to int below could change a large
    // number into one that looks valid.
    if (!n || *n >= std::uint64_t(kPracticeMapCount))
        return "--level needs a level number from 0 to " + std::to_string(kPracticeMapCount - 1) + ", got '" +
               v + "'";
    o.toolLevel = int(*n);
    return "";
}

// The developer tools' options only make sense with the tool they belong to.
std::string checkToolCombinations(const Options& o) {
    if (o.toolLevel && o.tool != DevTool::Preview) return "--level needs --tool preview";
    if (!o.toolOut.empty() && o.tool == DevTool::None) return "--tool-out needs --tool";
    if (o.tool != DevTool::None && !o.screen.empty()) return "--screen and --tool cannot be used together";
    return "";
}

std::string setLanguage(Options& o, const std::string& v) {
    o.lang = LanguageManager::languageOfCode(v);
    return o.lang ? "" : "--lang needs en, vi or ja, got '" + v + "'";
}

const std::vector<OptionRule>& optionTable() {
    using namespace std::placeholders;
    // Built once, on the first call, and kept until the program ends, so the pointers findOption
    // returns stay valid. The order of the rows is the order of the help text.
    static const std::vector<OptionRule> table = {
        {"--headless", "", "run without a window or a sound device, frames as fast as possible",
         [](Options& o, const std::string&) { return o.headless = true, std::string(); }},
        {"--realtime", "", "with --headless: pace the frames at 60 a second",
         [](Options& o, const std::string&) { return o.realtime = true, std::string(); }},
        {"--frames", "N", "quit after N frames", setFrames},
        {"--input", "FILE", "scripted input, one event a line (see the README)",
         std::bind(setText, &Options::inputPath, "--input", _1, _2)},
        {"--record", "FILE", "write what the player does as an input script (replay it with --headless --input)",
         std::bind(setText, &Options::recordPath, "--record", _1, _2)},
        {"--screenshot", "FRAME:PATH", "write a 1280x768 PNG of that frame (repeatable)", addScreenshot},
        {"--trace", "PATH", "write observable events as JSON Lines",
         std::bind(setText, &Options::tracePath, "--trace", _1, _2)},
        {"--data-dir", "DIR",
         "where settings and credentials are kept (headless default: a temporary folder)",
         std::bind(setText, &Options::dataDir, "--data-dir", _1, _2)},
        {"--assets", "DIR", "the asset folder", std::bind(setText, &Options::assetsDir, "--assets", _1, _2)},
        {"--api", "URL", "the web API base address (default: the local server started beside the game)",
         setApiUrl},
        {"--offline", "", "start no local server and use no web API",
         [](Options& o, const std::string&) { return o.offline = true, std::string(); }},
        {"--local-server", "", "with --headless: start the local server as a desktop run does",
         [](Options& o, const std::string&) { return o.localServer = true, std::string(); }},
        {"--lan", "", "the local server listens on this machine's network address too, for games on other machines",
         [](Options& o, const std::string&) { return o.lan = true, std::string(); }},
        {"--screen", "NAME", "show that registered screen instead of the first one",
         std::bind(setText, &Options::screen, "--screen", _1, _2)},
        {"--store", "approve|decline", "what the sandbox store answers to a coin purchase (default approve)",
         setStore},
        {"--lang", "en|vi|ja", "the language of the texts (default: the desktop's, from LC_ALL, LC_MESSAGES or LANG)",
         setLanguage},
        {"--verbose", "", "say on stderr what the program does without (no sound device)",
         [](Options& o, const std::string&) { return o.verbose = true, std::string(); }},
        {"--tool", "preview|editor", "development aid: run the map preview or the map template editor",
         setTool},
        {"--level", "N", "with --tool preview: the layout to scan (0 to 25, default 4)", setToolLevel},
        {"--tool-out", "FILE", "with --tool: also write the scan, or the statements, to FILE",
         std::bind(setText, &Options::toolOut, "--tool-out", _1, _2)},
        {"--version", "", "print the version and exit",
         [](Options& o, const std::string&) { return o.showVersion = true, std::string(); }},
        {"--help", "", "print this help and exit",
         [](Options& o, const std::string&) { return o.showHelp = true, std::string(); }},
    };
    return table;
}

// Compares whole names, so abbreviations are not recognised. Returns null for an unknown name.
const OptionRule* findOption(const std::string& name) {
    for (const auto& rule : optionTable())
        if (name == rule.name) return &rule;
    return nullptr;
}

// Mistakes that only show in two options together.
std::string checkCombinations(const Options& o) {
    if (o.realtime && !o.headless) return "--realtime needs --headless";
    if (o.offline && !o.apiUrl.empty()) return "--offline and --api cannot be used together";
    if (o.offline && o.localServer) return "--offline and --local-server cannot be used together";
    if (o.localServer && !o.apiUrl.empty()) return "--local-server and --api cannot be used together";
    if (o.lan && (o.offline || !o.apiUrl.empty())) return "--lan needs the local server (not --offline or --api)";
    // A screenshot of the last frame itself is allowed: with --frames 100, frame 100 passes and
    // frame 101 is refused. Without a frame limit no screenshot is refused here.
    for (const auto& shot : o.screenshots)
        if (o.frameLimit && shot.frame > *o.frameLimit)
            return "--screenshot frame " + std::to_string(shot.frame) +
                   " comes after the last frame (--frames " + std::to_string(*o.frameLimit) + ")";
    return checkToolCombinations(o);
}

} // namespace

ParseResult parseCommandLine(const std::vector<std::string>& args, const std::string& defaultDataDir,
                             const std::string& defaultAssetsDir) {
    ParseResult result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool inlineValue = false;
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const OptionRule* rule = findOption(name);
        if (!rule) {
            result.error = "unknown option '" + name + "' (see --help)";
            return result;
        }
        bool takesValue = rule->value[0] != '\0';
        if (takesValue && !inlineValue) {
            if (i + 1 >= args.size()) {
                result.error = name + " needs a value: " + name + " " + rule->value;
                return result;
            }
            // Advancing i consumes the value, so the loop does not read it again as an option. The
            // next argument is taken whatever it looks like: "--input --headless" makes
            // "--headless" the file name.
            value = args[++i];
        } else if (!takesValue && inlineValue) {
            result.error = name + " takes no value";
            return result;
        }
        // Replaces the error text each time; an option given twice runs its function twice, so a
        // single-valued field keeps the last value while screenshots add up.
        result.error = rule->apply(result.options, value);
        if (!result.ok()) return result;
    }
    result.error = checkCombinations(result.options);
    // Filled in after the combination checks, and even when they report an error. A headless run
    // without --data-dir keeps the field empty, which leaves the choice of a folder to the caller.
    if (result.options.dataDir.empty() && !result.options.headless) result.options.dataDir = defaultDataDir;
    if (result.options.assetsDir.empty()) result.options.assetsDir = defaultAssetsDir;
    return result;
}

// Offline play, a given web API address and a developer tool each rule the local server out.
// Otherwise a run with a window gets one by default, and a headless run only when --local-server
// asks for it.
bool wantsLocalServer(const Options& options) {
    if (options.offline || !options.apiUrl.empty() || options.tool != DevTool::None) return false;
    return !options.headless || options.localServer;
}

std::string commandLineHelp() {
    std::string text = "usage: oremarsh [options]\n\noptions:\n";
    for (const auto& rule : optionTable()) {
        std::string left =
            std::string("  ") + rule.name + (rule.value[0] ? std::string(" ") + rule.value : "");
        // Pads the left column to 28 characters, or to two spaces past a longer entry, so resize
        // never cuts text off. "  --frames N" has 12 characters and gets 16 spaces.
        left.resize(std::max<std::size_t>(left.size() + 2, 28), ' ');
        text += left + rule.help + "\n";
    }
    return text;
}

// A variable that is set but empty counts as unset. With HOME=/home/player and no XDG_DATA_HOME
// the result is "/home/player/.local/share/oremarsh"; with neither, it is a relative path, which
// depends on the working directory.
std::string defaultDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/oremarsh";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/oremarsh";
    return "oremarsh-data";
}

} // namespace oremarsh
