#pragma once
// TextLayout: breaks a text into the lines a label shows — at every '\n', and, when a width limit is
// given, greedily at spaces so that no line is wider than the limit. A word wider than the limit on its
// own is broken between characters (whole UTF-8 sequences), so texts without spaces (Japanese) wrap
// too; a line always keeps at least one character, even when that one is wider than the limit. Such a
// break never puts Japanese closing punctuation or a small kana ("。", "ー", "ッ") at the start of a
// line: the character before it moves down with it. The space at which a line is broken is dropped;
// other spaces are kept as typed.
//
// Widths come from the caller's measuring function (the real font), so the breaks match what is drawn.
// Not here: fonts, pixels, alignment.
//
// Pure function, any thread (as far as the measuring function allows).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Width of a piece of text in points.
using MeasureText = std::function<float(std::string_view)>;

// The lines of `text`; `maxWidth` <= 0 breaks only at '\n'. An empty text gives no lines.
std::vector<std::string> breakLines(std::string_view text, float maxWidth, const MeasureText& measure);

} // namespace engine
