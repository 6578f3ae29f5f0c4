#pragma once
// TextLayout: breaks a text into the lines a label shows — at every '\n', and, when a width limit is
// given, greedily at the places the language's line-break rules allow (ICU's, from the Unicode line
// breaking algorithm), so that no line is wider than the limit. Japanese breaks between phrases, never
// inside a word ("クローバー" stays whole), and never before closing punctuation or a small kana; English
// and Vietnamese break at spaces and after hyphens. A piece wider than the limit on its own is broken
// where the general rules allow inside it, and failing that between characters (whole grapheme
// clusters); a line always keeps at least one character, even when that one is wider than the limit.
// The spaces at which a line is broken are dropped; other spaces are kept as typed.
//
// Widths come from the caller's measuring function (the real font), so the breaks match what is drawn.
// Not here: fonts, pixels, alignment. ICU stays inside this unit: no header of the engine includes it.
//
// Main thread only (the language is process-wide; each thread keeps its own break iterators).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Width of a piece of text in points.
using MeasureText = std::function<float(std::string_view)>;

// The language whose rules breakLines follows from now on: a BCP 47 tag ("en", "vi", "ja"). "en" at start.
void setLineBreakLanguage(std::string_view language);

// The lines of `text`; `maxWidth` <= 0 breaks only at '\n'. An empty text gives no lines.
std::vector<std::string> breakLines(std::string_view text, float maxWidth, const MeasureText& measure);

} // namespace engine
