#pragma once
// InputScript: scripted input for headless runs, read from the --input file.
//
// One event a line, "FRAME verb args":
//   FRAME tap X Y      a touch down at FRAME and up at FRAME+1 (a button sees a real press)
//   FRAME down X Y     touch down          FRAME up X Y   touch up (X Y: design points, decimals allowed)
//   FRAME move X Y     touch moved while down
//   FRAME back         the back key (pressed and released)
//   FRAME key NAME     a key pressed and released: space, b, enter, backspace, tab, left, right, up,
//                      down, back, q, 1 to 6, and a game controller's pad-a, pad-up, pad-down,
//                      pad-left, pad-right
//   FRAME keydown NAME   FRAME keyup NAME   the key pressed, or released, alone (what --record writes)
//   FRAME text TEXT    UTF-8 typed into the focused text input (the rest of the line, spaces kept)
//   FRAME background   the application goes to the background   FRAME foreground  and comes back
//   FRAME wait TEXT    the script's clock stops at FRAME until a trace line containing TEXT (the rest
//                      of the line) is written; the later lines' frames count on from where it went
//                      on, so a script can wait for an answer from another process however long it takes
// Blank lines and lines starting with '#' are ignored. Events of one frame keep their line order.
// A malformed line is an error that names the line number and the problem (quoting at most a short
// prefix of the input): coordinates must be finite, frames at most kLastFrame, lines at most
// kMaxLineBytes. The script is read as a stream, one line at a time, and stops at the first bad line.

#include "engine/input/InputEvent.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace oremarsh {

// One line of the script: an input event, or the application leaving or regaining the foreground.
struct ScriptedEvent {
    enum class Kind { Input, Background, Foreground, Wait };
    std::uint64_t frame = 0;
    Kind kind = Kind::Input;
    engine::InputEvent input; // Kind::Input only
    std::string awaited;      // Kind::Wait only: the text a trace line must contain
};

// A parsed script: its events, or the error of its first bad line.
struct InputScript {
    std::vector<ScriptedEvent> events; // sorted by frame, stable within a frame
    std::string error;                 // empty when every line was good
    bool ok() const { return error.empty(); }
};

// Over two years at 60 frames a second; a tap's release on the next frame stays in range.
constexpr std::uint64_t kLastFrame = 4'294'967'295;
constexpr std::size_t kMaxLineBytes = 4096;

InputScript parseInputScript(std::istream& input);
InputScript parseInputScript(const std::string& text);

// Reads and parses a script file; a file that cannot be read (or a folder) is an error like a bad line.
InputScript loadInputScript(const std::string& path);

// The script line that replays `event` at `frame` exactly (coordinates to the last bit), without the
// newline; empty for an event no line can carry (a key without a name, text with a line break).
std::string scriptLine(const ScriptedEvent& event);

} // namespace oremarsh
