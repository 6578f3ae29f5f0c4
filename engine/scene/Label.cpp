/*
 * Turns a string into one RGBA picture and draws that picture as a quad. Setters that affect
 * measurement end in relayout(), which breaks the text into lines, records their widths and the
 * picture size, and marks the picture stale; a colour or alignment change only marks it stale.
 * getTexture() rebuilds a stale picture on demand from lines_, lineWidths_ and pictureSize_, so
 * these three must come from the same relayout(). A change of face, size or outline calls
 * resolveFonts() before relayout(), because measuring uses the fonts chosen there.
 */
#include "engine/scene/Label.h"

#include "engine/render/Renderer.h"
#include "engine/scene/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>

namespace engine {

namespace {

constexpr float kDefaultFontSize = 24; // points, what a label made with create() starts with

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Compares the last four characters in lower case, so "Title.TTF" passes. The length check keeps
// `size() - 4` from wrapping below zero.
bool namesFontFile(const std::string& name) {
    if (name.size() < 4) return false;
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".ttf";
}

SurfacePtr newCanvas(int width, int height) {
    SurfacePtr canvas(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32),
                      &SDL_FreeSurface);
    if (canvas) SDL_memset(canvas->pixels, 0, std::size_t(canvas->pitch) * std::size_t(height));
    return canvas;
}

// The smallest rectangle (pixels, rows counted from the top) holding every pixel that is not fully
// transparent; empty when there is none.
Rect inkOf(const SDL_Surface& canvas) {
    // The bounds start inside out, so the first inked pixel sets all four; `right` still at -1
    // means there was none.
    int left = canvas.w, right = -1, top = canvas.h, bottom = -1;
    for (int y = 0; y < canvas.h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(canvas.pixels) + std::size_t(y) * std::size_t(canvas.pitch);
        for (int x = 0; x < canvas.w; ++x) {
            if (row[4 * x + 3] == 0) continue; // RGBA32: alpha is the fourth byte
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return Rect();
    // Both edges are inclusive, hence the + 1: ink in columns 3 to 7 is 5 wide.
    return Rect(float(left), float(top), float(right - left + 1), float(bottom - top + 1));
}

// Converts SDL_ttf's surface to RGBA32, the byte order paintOver() and inkOf() index by. The
// result is null when either rendering or conversion fails, and callers skip the line then.
SurfacePtr renderLine(TTF_Font* font, const std::string& line, Color4B color) {
    SurfacePtr glyphs(
        TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{color.r, color.g, color.b, color.a}),
        &SDL_FreeSurface);
    if (!glyphs) return SurfacePtr(nullptr, &SDL_FreeSurface);
    return SurfacePtr(SDL_ConvertSurfaceFormat(glyphs.get(), SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
}

// Straight-alpha "over" of `src` onto `dst` with src's top left at (x, y); both RGBA32, parts outside
// `dst` are cut. SDL's own blit darkens edges on a transparent canvas, hence this.
void paintOver(SDL_Surface& dst, const SDL_Surface& src, int x, int y) {
    for (int sy = 0; sy < src.h; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst.h) continue;
        const auto* srcRow = static_cast<const std::uint8_t*>(src.pixels) + std::size_t(sy) * src.pitch;
        auto* dstRow = static_cast<std::uint8_t*>(dst.pixels) + std::size_t(dy) * dst.pitch;
        for (int sx = 0; sx < src.w; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst.w) continue;
            const std::uint8_t* s = srcRow + std::size_t(sx) * 4;
            std::uint8_t* d = dstRow + std::size_t(dx) * 4;
            // Example: white at alpha 128 over black at alpha 128 gives outA = 0.502 + 0.502 *
            // 0.498 = 0.752, so each colour channel becomes 128 / 0.752 = 170 and the alpha 192.
            const float sa = s[3] / 255.0f;
            const float da = d[3] / 255.0f;
            const float outA = sa + da * (1 - sa);
            // Both pixels fully transparent: nothing to paint, and the division below would be by
            // zero.
            if (outA <= 0) continue;
            for (int c = 0; c < 3; ++c)
                d[c] = std::uint8_t(std::lround((s[c] * sa + d[c] * da * (1 - sa)) / outA));
            d[3] = std::uint8_t(std::lround(outA * 255.0f));
        }
    }
}

} // namespace

RefPtr<Label> Label::create() {
    return make<Label>();
}

// The text goes in last, so the layouts triggered by the earlier setters run on an empty string.
RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                   Size dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    RefPtr<Label> label = create();
    label->setTTFFont(fontFile, fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setAlignment(hAlignment, vAlignment);
    label->setString(text);
    return label;
}

RefPtr<Label> Label::createWithSystemFont(const std::string& text, const std::string&, float fontSize,
                                          Size dimensions, TextHAlignment hAlignment,
                                          TextVAlignment vAlignment) {
    RefPtr<Label> label = create();
    label->setSystemFont(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setAlignment(hAlignment, vAlignment);
    label->setString(text);
    return label;
}

Label::Label() : fontSize_(kDefaultFontSize) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    resolveFonts();
    relayout();
}

void Label::changeString(std::string_view text) {
    text_ = text;
    relayout();
}

void Label::setFont(const std::string& fontFileOrSystemName, float fontSize) {
    if (namesFontFile(fontFileOrSystemName))
        setTTFFont(fontFileOrSystemName, fontSize);
    else
        setSystemFont(fontSize);
}

void Label::setTTFFont(const std::string& fontFile, float fontSize) {
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    resolveFonts();
    relayout();
}

// The empty file name is the mark by which resolveFonts() picks the system face.
void Label::setSystemFont(float fontSize) {
    setTTFFont("", fontSize);
}

void Label::setFontSize(float fontSize) {
    setTTFFont(fontFile_, fontSize);
}

void Label::changeTextColor(Color4B color) {
    textColor_ = color;
    // Names the base version on purpose: Label::setColor would go through setTextColor, find
    // textColor_ already equal and leave the node's own colour unset.
    Node::setColor(Color3B{color.r, color.g, color.b});
    textureDirty_ = true;
}

void Label::enableOutline(Color4B color, int width) {
    outlineColor_ = color;
    outlineWidth_ = std::max(width, 0);
    resolveFonts();
    relayout();
}

void Label::setAlignment(TextHAlignment hAlignment) {
    setAlignment(hAlignment, vAlignment_);
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    textureDirty_ = true; // placement only: the lines and the size stay
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(std::max(width, 0.0f), std::max(height, 0.0f));
    relayout();
}

void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = std::max(width, 0.0f);
    relayout();
}

void Label::setLineSpacing(float spacing) {
    lineSpacing_ = spacing;
    relayout();
}

void Label::resolveFonts() {
    // Faces are opened at whole sizes: 23.5 becomes 24.
    const int pixels = int(std::lround(fontSize_));
    FontCache& fonts = FontCache::getInstance();
    auto face = [&](int outline) {
        return fontFile_.empty() ? fonts.getSystemFont(pixels, outline)
                                 : fonts.getFont(fontFile_, pixels, outline);
    };
    font_ = face(0);
    // The outline face is asked for only once the fill face exists. If it cannot be had,
    // outlineFont_ stays null and the label is laid out and drawn without an outline, which is why
    // later code tests outlineFont_ and not outlineWidth_.
    outlineFont_ = font_ && outlineWidth_ > 0 ? face(outlineWidth_) : nullptr;
}

// Uses the fill face only; callers add the outline themselves. The copy to std::string supplies
// the terminating zero that SDL_ttf needs and a string_view does not promise.
float Label::measure(std::string_view line) const {
    if (!font_ || line.empty()) return 0;
    int width = 0, height = 0;
    if (TTF_SizeUTF8(font_, std::string(line).c_str(), &width, &height) != 0) return 0;
    return float(width);
}

void Label::relayout() {
    textureDirty_ = true;
    const float outline = outlineFont_ ? float(outlineWidth_) : 0.0f;
    // An explicit width wins over the maximum line width. The outline's room comes off it: 200
    // with an outline of 3 leaves 194 for the glyphs.
    const float wrapWidth = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    // A limit too small for any glyph still wraps: one character a line.
    const float limit = font_ && wrapWidth > 0 ? std::max(wrapWidth - 2 * outline, 1.0f) : 0.0f;
    lines_ = breakLines(text_, limit, [this](std::string_view piece) { return measure(piece); });
    lineWidths_.clear();
    // Stays zero without a font or lines, which makes getTexture() return nullptr.
    pictureSize_ = Size();
    if (font_ && !lines_.empty()) {
        float widest = 0;
        for (const std::string& line : lines_) {
            lineWidths_.push_back(measure(line));
            widest = std::max(widest, lineWidths_.back());
        }
        // The last line counts its font height, not a full advance: three lines with advance 30,
        // height 28 and outline 2 take 2 * 30 + 28 + 4 = 92.
        const float height =
            float(lines_.size() - 1) * float(lineAdvance()) + float(TTF_FontHeight(font_)) + 2 * outline;
        // Widening the picture to the set width gives lineOffset() the room to align lines in. A
        // line that could not be broken small enough can still make it wider than that.
        pictureSize_ = Size(std::ceil(std::max(widest + 2 * outline, dimensions_.width)), std::ceil(height));
    }
    Node::setContentSize(Size(dimensions_.width > 0 ? dimensions_.width : pictureSize_.width,
                              dimensions_.height > 0 ? dimensions_.height : pictureSize_.height));
}

Texture* Label::getTexture() {
    if (!textureDirty_) return texture_.get();
    // Cleared before the work, so a failed attempt is not repeated every frame; the next change
    // sets it again.
    textureDirty_ = false;
    texture_.reset();
    if (!font_ || pictureSize_.width <= 0 || pictureSize_.height <= 0) return nullptr;
    SurfacePtr canvas = newCanvas(int(pictureSize_.width), int(pictureSize_.height));
    if (!canvas) return nullptr;
    const int outline = outlineFont_ ? outlineWidth_ : 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].empty()) continue;
        const int x = lineOffset(i);
        const int y = int(i) * lineAdvance();
        // The outline is painted first and the fill over it, moved in by the outline width because
        // outlined glyphs extend that far on each side.
        if (outlineFont_) {
            if (SurfacePtr edge = renderLine(outlineFont_, lines_[i], outlineColor_))
                paintOver(*canvas, *edge, x, y);
        }
        if (SurfacePtr fill = renderLine(font_, lines_[i], textColor_))
            paintOver(*canvas, *fill, x + outline, y + outline);
    }
    // Must precede release(), after which `canvas` is null.
    inkRect_ = inkOf(*canvas);
    texture_ = Texture::createWithSurface(canvas.release());
    return texture_.get();
}

Rect Label::getInkBox() {
    // Brings inkRect_ up to date, since it is refreshed only when the picture is made.
    getTexture();
    if (!texture_ || inkRect_.size.width <= 0) return Rect();
    const Rect picture = pictureRect(); // y up; the canvas's rows run down from its top
    // Flips the rows: in a picture 40 high placed at y = 0, ink with top 5 and height 25 ends at
    // row 30, so its lower edge is at 40 - 30 = 10.
    return Rect(picture.minX() + inkRect_.minX(), picture.maxY() - inkRect_.maxY(), inkRect_.size.width,
                inkRect_.size.height);
}

// Turns a point of the ink box into a fraction of the content box: ink from 10, 80 wide, in a
// content width of 120 puts its centre at (10 + 40) / 120 = 0.417. With no ink the point is used
// as a plain anchor. The anchor does not follow later text changes.
void Label::setAnchorOnInk(Vec2 inkPoint) {
    const Rect ink = getInkBox();
    const Size size = getContentSize();
    if (ink.size.width <= 0 || size.width <= 0 || size.height <= 0) return setAnchorPoint(inkPoint);
    setAnchorPoint({(ink.minX() + inkPoint.x * ink.size.width) / size.width,
                    (ink.minY() + inkPoint.y * ink.size.height) / size.height});
}

// Needs a non-null font_, which both callers check first. A strongly negative spacing stops at 0,
// where lines overlap completely instead of climbing upwards.
int Label::lineAdvance() const {
    return std::max(0, TTF_FontLineSkip(font_) + int(std::lround(lineSpacing_)));
}

int Label::lineOffset(std::size_t line) const {
    const float outline = outlineFont_ ? float(outlineWidth_) : 0.0f;
    // In a picture 200 wide with outline 2, a line of 100 has slack 96: it shifts by 48 when
    // centred and 96 when right-aligned.
    const float slack = pictureSize_.width - 2 * outline - lineWidths_[line];
    const float shift = hAlignment_ == TextHAlignment::Left     ? 0
                        : hAlignment_ == TextHAlignment::Center ? slack / 2
                                                                : slack;
    return int(std::lround(std::max(shift, 0.0f)));
}

Rect Label::pictureRect() const {
    // Negative when the text is taller than a fixed height: 50 - 80 = -30 keeps the top edge in
    // place for Top and spills below; Center spills 15 each way, Bottom spills above.
    const float slack = getContentSize().height - pictureSize_.height;
    const float y = vAlignment_ == TextVAlignment::Top      ? slack
                    : vAlignment_ == TextVAlignment::Center ? slack / 2
                                                            : 0;
    return Rect(Vec2(0, y), pictureSize_);
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    Texture* texture = getTexture();
    if (!texture) return;
    TexturedQuad quad;
    quad.texture = texture;
    quad.destination = pictureRect();
    // The colours are already in the picture, so the tint is white and only carries the opacity;
    // fading needs no new picture.
    quad.tint = Color4B(Color3B::white(), getOpacity());
    quad.flippedX = isFlippedX();
    renderer.drawQuad(quad, nodeToWorld);
}

void Label::scaleToFitWidth(float maxWidth) {
    const float width = getContentSize().width;
    // Replaces the current scale rather than multiplying it, so repeated calls do not add up:
    // width 300 with a limit of 240 gives 0.8 each time.
    setScale(width > maxWidth && width > 0 ? maxWidth / width : 1.0f);
}

} // namespace engine
