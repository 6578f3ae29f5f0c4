// The README is where a newcomer looks first: it must name every option --help lists and every trace
// event the program can write.

#include "app/CommandLine.h"
#include "tests/support/Files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string& readme() {
    // Read once and kept, since the tests below search it again for each option and event.
    static const std::string text = testsupport::readFile(fs::path(OREMARSH_SOURCE_DIR) / "README.md");
    return text;
}

// Collects the first capture group of each match, so a pattern passed here needs a group. The set
// drops repeats.
std::set<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        found.insert((*it)[1]);
    return found;
}

// Every event name passed to Trace::emit in the program's own sources.
std::set<std::string> tracedEvents() {
    // `\s*` also spans line breaks, so a name on the line after the parenthesis is found. Only
    // names written as string literals match.
    const std::regex emit(R"(Trace::emit\(\s*"([a-z-]+)\")");
    std::set<std::string> events;
    for (const char* folder : {"engine", "src"})
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(OREMARSH_SOURCE_DIR) / folder))
            if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
                events.merge(matches(testsupport::readFile(entry.path()), emit));
    return events;
}

TEST(ReadmeTest, NamesEveryOptionOfTheHelp) {
    // With multiline, ^ matches at the start of each help line and not only at the start of the
    // text.
    const auto options = matches(oremarsh::commandLineHelp(), std::regex(R"(^  (--[a-z-]+))", std::regex::multiline));
    // Guards against a pattern that no longer fits the help layout: with no options found, the
    // loop would pass without checking anything.
    ASSERT_GT(options.size(), 5u);
    // The search text has no closing backquote, so a table row may go on with an argument after
    // the option's name.
    for (const auto& option : options)
        EXPECT_NE(readme().find("| `" + option), std::string::npos) << option << " is not in the options table";
}

TEST(ReadmeTest, NamesEveryTraceEventTheProgramWrites) {
    const auto events = tracedEvents();
    // "screen" serves as a known event: if the scan misses it, the folders or the pattern are
    // wrong and the loop proves nothing.
    ASSERT_TRUE(events.count("screen")) << "the source scan found nothing";
    for (const auto& event : events)
        EXPECT_NE(readme().find("`" + event + "`"), std::string::npos) << event << " is not in the trace table";
}

} // namespace
