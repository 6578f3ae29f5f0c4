#include "engine/scene/TextLayout.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace engine {

namespace {

// How finely a piece is cut, from the language's own places down to single characters.
enum class Cut { Language, General, Characters };

std::string& lineBreakLanguage() {
    static std::string language = "en";
    return language;
}

// Japanese breaks between phrases (ICU's dictionary of words), the rest by their locale's rules.
icu::Locale localeOf(const std::string& language) {
    return language == "ja" ? icu::Locale("ja@lw=phrase") : icu::Locale(language.c_str());
}

// One iterator per kind, made again only when the language changes. Null when ICU has no data.
icu::BreakIterator* iteratorFor(Cut cut) {
    struct Iterators {
        std::string language;
        std::unique_ptr<icu::BreakIterator> byLanguage, general, characters;
    };
    thread_local Iterators iterators;
    if (!iterators.general || iterators.language != lineBreakLanguage()) {
        iterators.language = lineBreakLanguage();
        UErrorCode status = U_ZERO_ERROR;
        iterators.byLanguage.reset(icu::BreakIterator::createLineInstance(localeOf(iterators.language), status));
        status = U_ZERO_ERROR;
        iterators.general.reset(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        status = U_ZERO_ERROR;
        iterators.characters.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    }
    switch (cut) {
    case Cut::Language:
        return iterators.byLanguage.get();
    case Cut::General:
        return iterators.general.get();
    case Cut::Characters:
        return iterators.characters.get();
    }
    return nullptr;
}

// `text` cut at every place `cut` allows; the pieces together are the text again (as valid UTF-8).
std::vector<std::string> pieces(std::string_view text, Cut cut) {
    const icu::UnicodeString wide = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    icu::BreakIterator* iterator = iteratorFor(cut);
    std::vector<std::string> out;
    if (!iterator) {
        out.emplace_back(text);
        return out;
    }
    iterator->setText(wide);
    for (int32_t start = iterator->first(), end = iterator->next(); end != icu::BreakIterator::DONE;
         start = end, end = iterator->next()) {
        std::string piece;
        wide.tempSubStringBetween(start, end).toUTF8String(piece);
        out.push_back(std::move(piece));
    }
    return out;
}

std::string_view withoutTrailingSpaces(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// Greedy filling of one paragraph (a text without '\n').
class ParagraphBreaker {
public:
    ParagraphBreaker(float maxWidth, const MeasureText& measure, std::vector<std::string>& out)
        : maxWidth_(maxWidth), measure_(measure), out_(out) {}

    // A piece ends where a line may break; the spaces it ends with go only where no line breaks.
    void add(const std::string& piece, Cut cut) {
        if (open_ && fits(line_ + piece)) {
            line_ += piece;
            return;
        }
        if (open_) flush();
        if (fits(piece) || cut == Cut::Characters) { // a character wider than the line: a line of its own
            line_ = piece;
            open_ = true;
            return;
        }
        const Cut finer = cut == Cut::Language ? Cut::General : Cut::Characters;
        for (const std::string& part : pieces(piece, finer)) add(part, finer);
    }

    void finish() {
        if (open_) flush();
    }

private:
    bool fits(std::string_view text) const { return measure_(withoutTrailingSpaces(text)) <= maxWidth_; }

    void flush() {
        out_.emplace_back(withoutTrailingSpaces(line_));
        line_.clear();
        open_ = false;
    }

    float maxWidth_;
    const MeasureText& measure_;
    std::vector<std::string>& out_;
    std::string line_;
    bool open_ = false; // line_ holds at least one piece
};

void breakParagraph(std::string_view paragraph, float maxWidth, const MeasureText& measure,
                    std::vector<std::string>& out) {
    if (maxWidth <= 0 || paragraph.empty()) {
        out.emplace_back(paragraph);
        return;
    }
    ParagraphBreaker breaker(maxWidth, measure, out);
    for (const std::string& piece : pieces(paragraph, Cut::Language)) breaker.add(piece, Cut::Language);
    breaker.finish();
}

} // namespace

void setLineBreakLanguage(std::string_view language) {
    lineBreakLanguage() = std::string(language);
}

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
