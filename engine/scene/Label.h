#pragma once
// Label: a node that shows a text in a TrueType face — a font file of the game, or the "system" face —
// with a text colour, an optional outline, alignment, wrapping and line spacing.
//
// Measuring happens at once, with the real font, whenever something that changes the layout is set, so
// getContentSize() is right straight after setString(). The picture is made lazily, once per change,
// the first time the label is drawn (or getTexture() is asked): never once per frame.
//
// Size: without dimensions the content size is the text's own size; an outline of width w makes it
// 2w larger each way (the fill sits w points in from the outline's corner). A dimensions width wraps
// the text to that width and becomes the content width; a dimensions height fixes the content height
// and the text is placed in it by the vertical alignment (a taller text spills over, it is not cut).
// A zero in either dimension means "as measured". setMaxLineWidth wraps without widening the label.
// Lines are aligned horizontally within the content width.
//
// Colour: setColor and setTextColor both set the fill colour; the node's opacity fades the whole
// picture, outline included. Text is UTF-8; characters the face has no glyph for show as the face's
// missing-glyph box. A label whose font cannot be opened (missing file, no system face) draws nothing
// and measures zero, but keeps its text and settings.
//
// Anchor starts at the centre (0.5, 0.5). Main thread only; the label keeps its texture.

#include "engine/assets/FontCache.h"
#include "engine/base/Color.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// A node that draws text.
class Label : public Node {
public:
    // An empty label in the system face at the default size.
    static RefPtr<Label> create();
    // `fontFile` an asset path ("fonts/font-en.ttf"); `fontSize` in points.
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                       Size dimensions = {}, TextHAlignment hAlignment = TextHAlignment::Left,
                                       TextVAlignment vAlignment = TextVAlignment::Top);
    // The system face; `fontName` is accepted for familiarity, the game ships one system face.
    static RefPtr<Label> createWithSystemFont(const std::string& text, const std::string& fontName,
                                              float fontSize, Size dimensions = {},
                                              TextHAlignment hAlignment = TextHAlignment::Left,
                                              TextVAlignment vAlignment = TextVAlignment::Top);

    Label();

    // The same text again changes nothing and costs only the comparison, here in the caller (the
    // match clock sets its text every second).
    void setString(std::string_view text) {
        if (text != text_) changeString(text);
    }
    const std::string& getString() const { return text_; }

    // A name ending in ".ttf" (any case) is a font file; anything else means the system face.
    void setFont(const std::string& fontFileOrSystemName, float fontSize);
    void setTTFFont(const std::string& fontFile, float fontSize);
    void setSystemFont(float fontSize);
    void setFontSize(float fontSize);
    float getFontSize() const { return fontSize_; }
    // Empty for the system face.
    const std::string& getFontFile() const { return fontFile_; }
    bool hasFont() const { return font_ != nullptr; }

    // The same colour again keeps the picture, and costs only the comparison here in the caller
    // (the match clock sets its colour every second).
    void setTextColor(Color4B color) {
        if (color != textColor_) changeTextColor(color);
    }
    Color4B getTextColor() const { return textColor_; }
    // The fill colour (alpha kept); outline untouched. Final, so a call through a Label is direct.
    void setColor(Color3B color) final { setTextColor(Color4B(color, textColor_.a)); }

    // `width` in points; 0 (or less) removes the outline.
    void enableOutline(Color4B color, int width);
    void disableOutline() { enableOutline(outlineColor_, 0); }
    Color4B getOutlineColor() const { return outlineColor_; }
    int getOutlineWidth() const { return outlineWidth_; }

    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, vAlignment_); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(hAlignment_, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    // Points; see the header comment for what 0 means.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    // Wraps at `width` points (0: no limit) but keeps the measured width as content width.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    // Extra points between one line's bottom and the next line's top (may be negative; whole points).
    void setLineSpacing(float spacing);
    float getLineSpacing() const { return lineSpacing_; }

    // Scales the label down (both ways) so that the current text is at most `maxWidth` points wide;
    // scale 1 when it fits. For a text that must stay on one line inside a panel, in every language.
    void scaleToFitWidth(float maxWidth);

    int getStringNumLines() const { return int(lines_.size()); }
    // The lines as broken for display.
    const std::vector<std::string>& getLines() const { return lines_; }

    // The picture of the text (made now if something changed since); nullptr when there is nothing
    // to draw (no text or no font).
    Texture* getTexture();
    // The box of the drawn glyphs themselves (points, in the content box, y up), which the font's line
    // box does not tell: faces differ in how much room they leave above and below. Makes the picture
    // if it is not made yet; empty when nothing is drawn.
    Rect getInkBox();
    // Sets the anchor to the point `inkPoint` of the ink box ((0.5, 0.5): the glyphs' centre), so that
    // the position places the glyphs themselves, whatever the face. Set it after the text.
    void setAnchorOnInk(Vec2 inkPoint);

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    void changeString(std::string_view text);
    void changeTextColor(Color4B color);
    void resolveFonts();
    void relayout();
    float measure(std::string_view line) const;
    // Points from one line's top to the next one's (the font's line skip and the spacing, rounded).
    int lineAdvance() const;
    // Points from the picture's inner left edge to line `line`, by the horizontal alignment.
    int lineOffset(std::size_t line) const;
    // Where the picture sits in the content box (points, y up).
    Rect pictureRect() const;

    std::string text_;
    std::string fontFile_; // empty = system face
    float fontSize_;
    Color4B textColor_;
    Color4B outlineColor_{0, 0, 0, 255};
    int outlineWidth_ = 0;
    TextHAlignment hAlignment_ = TextHAlignment::Left;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
    Size dimensions_;
    float maxLineWidth_ = 0;
    float lineSpacing_ = 0;

    TTF_Font* font_ = nullptr;        // not owned (FontCache); the fill face
    TTF_Font* outlineFont_ = nullptr; // not owned; same face with the outline, when there is one
    std::vector<std::string> lines_;
    std::vector<float> lineWidths_; // fill widths, points
    Size pictureSize_;              // the text block, outline included
    RefPtr<Texture> texture_;
    Rect inkRect_; // of the picture, pixels, rows from its top; made with the picture
    bool textureDirty_ = true;
};

} // namespace engine
