/*
 * Translates between script text and ScriptedEvent in both directions. For reading, the file and
 * string entry points feed the stream parser, which passes each line to parseLine and at the end
 * sorts the events by frame; the first problem ends the parse and drops the events gathered so
 * far. For writing, scriptLine builds one line per event. Its verbs, key names and number format
 * must stay readable by parseLine, or recordings no longer replay.
 */
#include "app/InputScript.h"

#include "engine/platform/Diagnostics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace oremarsh {
namespace {

using engine::InputEvent;
using engine::KeyCode;
using Kind = ScriptedEvent::Kind;
using engine::diagnostics::shortened;

// Splits off the next blank-separated word of `rest`.
std::string nextWord(std::string_view& rest) {
    // Only the space character separates words; a tab becomes part of a word. The space after the
    // word stays in `rest`, which the text and wait verbs rely on: "5 text  hi" leaves "  hi"
    // after the verb, and removing one space keeps " hi".
    auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return rest = {}, std::string();
    rest.remove_prefix(start);
    // For the last word find returns npos, which min turns into the remaining length.
    auto end = std::min(rest.find(' '), rest.size());
    std::string word(rest.substr(0, end));
    rest.remove_prefix(end);
    return word;
}

// The whole word must be used up: "12px" reads as 12 but stops before the end, so it is refused.
// from_chars ignores the locale, so the decimal sign is a point on every machine.
bool parseNumber(const std::string& word, float& value) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return !word.empty() && ec == std::errc() && ptr == end;
}

// Searched in both directions with the first match winning, so names and codes must each stay
// unique. A new key also belongs in the list inside parseLine's "unknown key" message.
constexpr std::pair<const char*, KeyCode> kKeyNames[] = {
    {"space", KeyCode::Space}, {"b", KeyCode::B},       {"enter", KeyCode::Enter}, {"backspace", KeyCode::Backspace},
    {"left", KeyCode::Left},   {"right", KeyCode::Right}, {"up", KeyCode::Up},     {"down", KeyCode::Down},
    {"tab", KeyCode::Tab},     {"back", KeyCode::Back},   {"q", KeyCode::Q},         {"1", KeyCode::Digit1},
    {"2", KeyCode::Digit2},    {"3", KeyCode::Digit3},    {"4", KeyCode::Digit4},    {"5", KeyCode::Digit5},
    {"6", KeyCode::Digit6},    {"pad-a", KeyCode::PadA},  {"pad-up", KeyCode::PadUp}, {"pad-down", KeyCode::PadDown},
    {"pad-left", KeyCode::PadLeft}, {"pad-right", KeyCode::PadRight},
};

KeyCode keyNamed(const std::string& name) {
    for (const auto& [text, key] : kKeyNames)
        if (name == text) return key;
    return KeyCode::Unknown;
}

const char* nameOfKey(KeyCode code) {
    for (const auto& [text, key] : kKeyNames)
        if (key == code) return text;
    return nullptr;
}

ScriptedEvent inputAt(std::uint64_t frame, InputEvent::Type type) {
    ScriptedEvent event{frame, Kind::Input, {}, {}};
    event.input.type = type;
    return event;
}

// Parses one non-blank line into `out`; returns the problem, or "" when the line is good.
std::string parseLine(std::string_view line, std::vector<ScriptedEvent>& out) {
    std::string frameWord = nextWord(line);
    std::uint64_t frame = 0;
    auto [ptr, ec] = std::from_chars(frameWord.data(), frameWord.data() + frameWord.size(), frame);
    // An empty word, a sign or trailing letters fail here. So does a number too large for 64 bits,
    // which gets this message and not the one about the last frame.
    if (ec != std::errc() || ptr != frameWord.data() + frameWord.size())
        return "expected a frame number first, got '" + shortened(frameWord) + "'";
    if (frame > kLastFrame)
        return "frame " + shortened(frameWord) + " is past the last one, " + std::to_string(kLastFrame);
    std::string verb = nextWord(line);

    // Takes the coordinates from the captured `line` and appends the event only after every check
    // has passed, so a refused line adds nothing.
    auto point = [&](InputEvent::Type type, std::uint64_t at) -> std::string {
        std::string xs = nextWord(line), ys = nextWord(line);
        ScriptedEvent event = inputAt(at, type);
        // A reference, so it shows the values that parseNumber writes below.
        const engine::Vec2& place = event.input.location;
        if (!parseNumber(xs, event.input.location.x) || !parseNumber(ys, event.input.location.y))
            return "'" + verb + "' needs two numbers X Y";
        // "nan" and "inf" read as numbers, but place a touch nowhere.
        if (!std::isfinite(place.x) || !std::isfinite(place.y))
            return "'" + verb + "' needs finite numbers, got '" + shortened(xs) + " " + shortened(ys) + "'";
        if (!nextWord(line).empty()) return "'" + verb + "' takes only X Y";
        out.push_back(event);
        return "";
    };
    auto bare = [&](ScriptedEvent event) -> std::string {
        if (!nextWord(line).empty()) return "'" + verb + "' takes no arguments";
        out.push_back(event);
        return "";
    };

    if (verb == "down") return point(InputEvent::Type::TouchDown, frame);
    if (verb == "move") return point(InputEvent::Type::TouchMove, frame);
    if (verb == "up") return point(InputEvent::Type::TouchUp, frame);
    if (verb == "tap") {
        if (auto problem = point(InputEvent::Type::TouchDown, frame); !problem.empty()) return problem;
        // Copies the press that point() just appended, so the release has the same location: "10
        // tap 5 6" gives a down at frame 10 and an up at frame 11, both at (5, 6).
        ScriptedEvent up = out.back();
        up.frame = frame + 1;
        up.input.type = InputEvent::Type::TouchUp;
        out.push_back(up);
        return "";
    }
    // A key pressed and released in the same frame.
    auto press = [&](KeyCode key) -> std::string {
        ScriptedEvent down = inputAt(frame, InputEvent::Type::KeyDown);
        down.input.key = key;
        ScriptedEvent up = down;
        up.input.type = InputEvent::Type::KeyUp;
        // bare() rejects leftover words and appends the press, so the release can only be added
        // after it succeeds.
        if (auto problem = bare(down); !problem.empty()) return problem;
        out.push_back(up);
        return "";
    };
    if (verb == "back") return press(KeyCode::Back);
    if (verb == "key" || verb == "keydown" || verb == "keyup") {
        std::string name = nextWord(line);
        KeyCode key = keyNamed(name);
        if (key == KeyCode::Unknown)
            return "unknown key '" + shortened(name) + "' (space, b, q, 1-6, enter, backspace, tab, left, right, up, down, back, pad-a, pad-up, pad-down, pad-left, pad-right)";
        if (verb == "key") return press(key);
        ScriptedEvent event = inputAt(frame, verb == "keydown" ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp);
        event.input.key = key;
        return bare(event);
    }
    if (verb == "text") {
        // The separating space is still at the front and at least one character must follow it: "7
        // text" and "7 text " are both refused, while a text made of spaces alone is accepted.
        if (line.empty() || line.front() != ' ' || line.size() < 2) return "'text' needs the text to type";
        ScriptedEvent event = inputAt(frame, InputEvent::Type::Text);
        event.input.text = std::string(line.substr(1));
        out.push_back(event);
        return "";
    }
    if (verb == "wait") {
        if (line.empty() || line.front() != ' ' || line.size() < 2) return "'wait' needs the trace text to wait for";
        out.push_back({frame, Kind::Wait, {}, std::string(line.substr(1))});
        return "";
    }
    if (verb == "background") return bare({frame, Kind::Background, {}, {}});
    if (verb == "foreground") return bare({frame, Kind::Foreground, {}, {}});
    if (verb.empty()) return "a frame number needs an event after it";
    return "unknown event '" + shortened(verb) +
           "' (tap, down, move, up, back, key, keydown, keyup, text, background, foreground, wait)";
}

// Reads the next line of `in` into `line`, without its end; false at the end of the input. A line
// longer than kMaxLineBytes stops at that length with `tooLong` set, its rest unread.
bool readLine(std::streambuf& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
        if (c == '\n') return true;
        // Tested after the newline check, so a line of exactly kMaxLineBytes still passes. A '\r'
        // before the newline counts towards the length.
        if (line.size() == kMaxLineBytes) return tooLong = true;
        line.push_back(static_cast<char>(c));
    }
    // A last line without a newline is still delivered; nothing collected means the input has
    // ended.
    return !line.empty();
}

} // namespace

InputScript parseInputScript(std::istream& input) {
    InputScript script;
    std::string line;
    bool tooLong = false;
    for (int number = 1; input.rdbuf() && readLine(*input.rdbuf(), line, tooLong); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto first = line.find_first_not_of(" \t");
        // An overlong line is an error even when it starts with '#': its rest is still unread and
        // would be taken for the next line.
        if (!tooLong && (first == std::string::npos || line[first] == '#')) continue;
        std::string problem = tooLong ? "longer than " + std::to_string(kMaxLineBytes) + " bytes"
                                      : parseLine(line, script.events);
        if (!problem.empty()) {
            script.error = "input line " + std::to_string(number) + ": " + problem;
            script.events.clear();
            return script;
        }
    }
    // Lines may come in any frame order, and a tap's release lies one frame ahead: "10 tap 1 1"
    // followed by "10 key b" is stored as frames 10, 11, 10, 10. A plain sort could swap a key's
    // press and release within one frame.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
    return script;
}

InputScript parseInputScript(const std::string& text) {
    std::istringstream input(text);
    return parseInputScript(input);
}

InputScript loadInputScript(const std::string& path) {
    // On some platforms a folder opens as a stream and then reads as empty, which would pass for a
    // valid script without events, so it is ruled out first. With the error_code overload a
    // missing path gives false instead of throwing, and the failed open below reports it.
    std::error_code ignored;
    const bool folder = std::filesystem::is_directory(path, ignored);
    std::ifstream file;
    if (!folder) file.open(path, std::ios::binary);
    if (folder || !file) {
        InputScript script;
        script.error = "cannot read the input file '" + path + "'" + (folder ? ": it is a folder" : "");
        return script;
    }
    return parseInputScript(file);
}

namespace {

// The shortest decimal text that reads back as the same float.
std::string exactNumber(float value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : "0";
}

} // namespace

std::string scriptLine(const ScriptedEvent& event) {
    const std::string frame = std::to_string(event.frame) + " ";
    if (event.kind == Kind::Background) return frame + "background";
    if (event.kind == Kind::Foreground) return frame + "foreground";
    // A line break inside the awaited text would split it into two script lines when read back.
    if (event.kind == Kind::Wait) return event.awaited.find_first_of("\r\n") == std::string::npos ? frame + "wait " + event.awaited : "";
    const InputEvent& input = event.input;
    const auto at = [&](const char* verb) {
        return frame + verb + " " + exactNumber(input.location.x) + " " + exactNumber(input.location.y);
    };
    switch (input.type) {
    case InputEvent::Type::TouchDown:
        return at("down");
    case InputEvent::Type::TouchMove:
        return at("move");
    case InputEvent::Type::TouchUp:
        return at("up");
    case InputEvent::Type::KeyDown:
    // Press and release are written apart, each with its own frame, so a key held over several
    // frames is held as long in the replay.
    case InputEvent::Type::KeyUp: {
        const char* name = nameOfKey(input.key);
        if (!name) return "";
        return frame + (input.type == InputEvent::Type::KeyDown ? "keydown " : "keyup ") + name;
    }
    case InputEvent::Type::Text:
        if (input.text.empty() || input.text.find_first_of("\r\n") != std::string::npos) return "";
        return frame + "text " + input.text;
    }
    // Reached only when the type matches none of the cases above.
    return "";
}

} // namespace oremarsh
