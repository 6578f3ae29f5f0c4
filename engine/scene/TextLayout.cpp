#include "engine/scene/TextLayout.h"

#include "engine/base/Utf8.h"

namespace engine {

namespace {

// Japanese punctuation and small kana that never begin a line (the character before them moves down
// with them instead): closing brackets and marks, the long-vowel mark, the small kana.
constexpr std::string_view kNoLineStart[] = {
    "。", "、", "，", "．", "・", "：", "；", "？", "！", "ー", "…", "）", "」", "』", "】", "〕", "〉", "》",
    "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ", "ゅ", "ょ", "ァ", "ィ", "ゥ", "ェ", "ォ", "ッ", "ャ", "ュ", "ョ"};

bool mayStartLine(std::string_view text, std::size_t pos) {
    const std::string_view character = text.substr(pos, utf8::characterLength(text, pos));
    for (std::string_view mark : kNoLineStart)
        if (character == mark) return false;
    return true;
}

// Greedy filling of one paragraph (a text without '\n').
class ParagraphBreaker {
public:
    ParagraphBreaker(float maxWidth, const MeasureText& measure, std::vector<std::string>& out)
        : maxWidth_(maxWidth), measure_(measure), out_(out) {}

    void addWord(std::string_view word) {
        if (open_) {
            std::string candidate = line_ + " ";
            candidate.append(word);
            if (fits(candidate)) {
                line_ = std::move(candidate);
                return;
            }
            flush();
        }
        if (fits(word)) {
            line_ = std::string(word);
            open_ = true;
            return;
        }
        breakLongWord(word);
    }

    void finish() {
        if (open_) flush();
    }

private:
    bool fits(std::string_view text) const { return measure_(text) <= maxWidth_; }

    void flush() {
        out_.push_back(std::move(line_));
        line_.clear();
        open_ = false;
    }

    // Full chunks become lines; the rest stays open so the next word may join it.
    void breakLongWord(std::string_view word) {
        std::size_t start = 0;
        while (start < word.size()) {
            std::size_t end = start + utf8::characterLength(word, start); // at least one character
            while (end < word.size()) {
                const std::size_t next = end + utf8::characterLength(word, end);
                if (!fits(word.substr(start, next - start))) break;
                end = next;
            }
            // Step back over characters that may not open the next line, keeping one on this one.
            for (std::size_t back = end; back < word.size() && !mayStartLine(word, back);) {
                back = start + utf8::lastCharacterStart(word.substr(start, back - start));
                if (back == start) break;
                end = back;
            }
            line_ = std::string(word.substr(start, end - start));
            open_ = true;
            start = end;
            if (start < word.size()) flush();
        }
    }

    float maxWidth_;
    const MeasureText& measure_;
    std::vector<std::string>& out_;
    std::string line_;
    bool open_ = false; // line_ holds at least one word (an empty one too: an empty paragraph is a line)
};

void breakParagraph(std::string_view paragraph, float maxWidth, const MeasureText& measure,
                    std::vector<std::string>& out) {
    if (maxWidth <= 0) {
        out.emplace_back(paragraph);
        return;
    }
    ParagraphBreaker breaker(maxWidth, measure, out);
    std::size_t start = 0;
    while (true) {
        const std::size_t space = paragraph.find(' ', start);
        breaker.addWord(paragraph.substr(start, space == std::string_view::npos ? space : space - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    breaker.finish();
}

} // namespace

std::vector<std::string> breakLines(std::string_view text, float maxWidth, const MeasureText& measure) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t length = newline == std::string_view::npos ? newline : newline - start;
        breakParagraph(text.substr(start, length), maxWidth, measure, lines);
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
    return lines;
}

} // namespace engine
