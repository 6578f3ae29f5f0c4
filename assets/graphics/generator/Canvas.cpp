/*
 * Turns colours, shapes and lettering into cairo calls. Shape functions only add closed outlines
 * to the current path, so several can be combined before one fill or stroke; gradient functions
 * only set the source for a later cairo_fill. Lettering depends on a typeface shared by the whole
 * file: loadTypeface must succeed before text is measured or drawn, and releaseTypeface comes
 * after the last use.
 */
#include "Canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <vector>

namespace gfx {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The one typeface of the run: loaded by main before drawing, released at the end.
struct Typeface {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
};
Typeface typeface;

void useTypeface(cairo_t* cr, double size) {
    cairo_set_font_face(cr, typeface.cairoFace);
    cairo_set_font_size(cr, size);
    // Unhinted outlines: the same glyph shapes whatever the machine's font configuration.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

void addStops(cairo_pattern_t* pattern, std::initializer_list<Stop> stops) {
    for (const Stop& stop : stops) {
        cairo_pattern_add_color_stop_rgba(pattern, stop.offset, stop.colour.r, stop.colour.g, stop.colour.b,
                                          stop.colour.a);
    }
}

void usePattern(cairo_t* cr, cairo_pattern_t* pattern) {
    // The context takes its own reference, so dropping ours leaves the pattern alive for as long
    // as it is the source. Callers must not touch the pattern afterwards.
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

} // namespace

Rgb mix(Rgb from, Rgb to, double t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

Rgb shade(Rgb colour, double amount) {
    // The target keeps the colour's own alpha, so only brightness changes. A channel of 0.5
    // becomes 0.75 for an amount of 0.5 and 0.25 for -0.5.
    const Rgb target = amount >= 0 ? Rgb{1, 1, 1, colour.a} : Rgb{0, 0, 0, colour.a};
    return mix(colour, target, std::fabs(amount));
}

Rgb withAlpha(Rgb colour, double alpha) {
    return {colour.r, colour.g, colour.b, alpha};
}

Image::Image(int width, int height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {}

Pen::Pen(const Image& image) : cr_(cairo_create(image.surface())) {
    // Set once per context, so strokes get rounded corners and ends unless a painter changes them.
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Pen::~Pen() {
    cairo_destroy(cr_);
}

double Random::unit() {
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd, so
    // the result stays below 1.
    return static_cast<double>(z >> 11) / 9007199254740992.0;
}

double Random::range(double low, double high) {
    return low + (high - low) * unit();
}

int Random::below(int count) {
    // Truncation picks the number: 0.75 with a count of 5 gives 3.75, so 3. The count must be at
    // least 1, since 0 would give -1.
    return std::min(count - 1, static_cast<int>(unit() * count));
}

void setColour(cairo_t* cr, Rgb colour) {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
}

void fillWith(cairo_t* cr, Rgb colour) {
    setColour(cr, colour);
    cairo_fill(cr);
}

void fillKeep(cairo_t* cr, Rgb colour) {
    setColour(cr, colour);
    cairo_fill_preserve(cr);
}

void strokeWith(cairo_t* cr, Rgb colour, double width) {
    setColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Paint with cairo_fill afterwards: fillWith and strokeWith set a flat colour and would replace
// the gradient.
void setLinear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    addStops(pattern, stops);
    usePattern(cr, pattern);
}

void setRadial(cairo_t* cr, double cx, double cy, double r0, double r1, std::initializer_list<Stop> stops) {
    cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
    addStops(pattern, stops);
    usePattern(cr, pattern);
}

void setRadialFocus(cairo_t* cr, double fx, double fy, double cx, double cy, double radius,
                    std::initializer_list<Stop> stops) {
    cairo_pattern_t* pattern = cairo_pattern_create_radial(fx, fy, 0, cx, cy, radius);
    addStops(pattern, stops);
    usePattern(cr, pattern);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Capped at half the shorter side, so the corner arcs cannot overlap. A 40 by 10 box asked for
    // radius 8 gets 5 and ends in half circles.
    const double r = std::min(radius, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Draws a unit circle under a stretched matrix, restored before any stroke so that outlines
    // keep an even width. Neither radius may be 0, because cairo rejects a matrix that cannot be
    // inverted.
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

void blob(cairo_t* cr, double cx, double cy, double rx, double ry, int points, double roughness,
          Random& random) {
    std::vector<double> xs(points), ys(points);
    for (int i = 0; i < points; ++i) {
        const double angle = 2 * kPi * i / points;
        // Radii only shrink: roughness 0.2 gives 80 to 100 percent of the full size. Each point
        // takes one random number, so changing the point count also shifts what the same generator
        // yields later.
        const double k = 1.0 - roughness * random.unit();
        xs[i] = cx + std::cos(angle) * rx * k;
        ys[i] = cy + std::sin(angle) * ry * k;
    }
    // Closed Catmull-Rom curve through the points, as cubic Béziers.
    cairo_new_sub_path(cr);
    cairo_move_to(cr, xs[0], ys[0]);
    for (int i = 0; i < points; ++i) {
        // Adding points - 1 instead of subtracting 1 keeps the remainder from going negative: with
        // 9 points, point 0 has point 8 before it.
        const int p0 = (i + points - 1) % points, p1 = i, p2 = (i + 1) % points, p3 = (i + 2) % points;
        cairo_curve_to(cr, xs[p1] + (xs[p2] - xs[p0]) / 6, ys[p1] + (ys[p2] - ys[p0]) / 6,
                       xs[p2] - (xs[p3] - xs[p1]) / 6, ys[p2] - (ys[p3] - ys[p1]) / 6, xs[p2], ys[p2]);
    }
    cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int tips, double turnRadians) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < tips * 2; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        // Corners alternate between tip and notch, pi / tips apart, which is 36 degrees for five
        // tips. The -pi / 2 points the first tip straight up when there is no turn.
        const double angle = turnRadians - kPi / 2 + kPi * i / tips;
        cairo_line_to(cr, cx + std::cos(angle) * radius, cy + std::sin(angle) * radius);
    }
    cairo_close_path(cr);
}

void polygon(cairo_t* cr, std::initializer_list<double> xy) {
    cairo_new_sub_path(cr);
    // Reads the numbers in pairs and ignores an odd one at the end. After the new sub-path the
    // first line_to acts as a move_to.
    for (auto it = xy.begin(); it + 1 < xy.end(); it += 2) {
        cairo_line_to(cr, *it, *(it + 1));
    }
    cairo_close_path(cr);
}

bool loadTypeface(const std::string& fontFile, std::string& error) {
    if (FT_Init_FreeType(&typeface.library) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    if (FT_New_Face(typeface.library, fontFile.c_str(), 0, &typeface.face) != 0) {
        error = "cannot read the font file " + fontFile;
        return false;
    }
    // cairo only borrows the FreeType face, which must therefore outlive the cairo face.
    typeface.cairoFace = cairo_ft_font_face_create_for_ft_face(typeface.face, 0);
    return true;
}

void releaseTypeface() {
    // Releases in the reverse order of loading, because closing the library also frees the faces
    // still open in it. Clearing the record at the end makes a second call do nothing.
    if (typeface.cairoFace != nullptr) {
        cairo_font_face_destroy(typeface.cairoFace);
    }
    if (typeface.face != nullptr) {
        FT_Done_Face(typeface.face);
    }
    if (typeface.library != nullptr) {
        FT_Done_FreeType(typeface.library);
    }
    typeface = Typeface{};
}

TextSize measureText(cairo_t* cr, const std::string& text, double size) {
    cairo_save(cr);
    useTypeface(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_restore(cr);
    // This is the size of the ink, not the advance, so spaces at the ends add nothing; an outline
    // is not counted either.
    return {extents.width, extents.height};
}

void drawText(cairo_t* cr, const std::string& text, double size, double cx, double cy, Rgb fill, Rgb outline,
              double outlineWidth) {
    cairo_save(cr);
    useTypeface(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // The bearings lead from the text origin to the ink's corner. With width 40, x_bearing 2 and
    // cx 100 the origin lands at 78 and the ink spans 80 to 120.
    cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing,
                  cy - extents.height / 2 - extents.y_bearing);
    cairo_text_path(cr, text.c_str());
    if (outlineWidth > 0) {
        setColour(cr, outline);
        // Half of a stroke falls inside the letters and is covered by the fill, so a width of 2
        // needs a 4-pixel stroke to show 2 pixels outside.
        cairo_set_line_width(cr, outlineWidth * 2);
        cairo_stroke_preserve(cr);
    }
    fillWith(cr, fill);
    cairo_restore(cr);
}

} // namespace gfx
