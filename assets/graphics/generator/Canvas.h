// Drawing helpers over cairo for the picture generator: owned images, colours, shapes, gradients,
// a seeded random source and lettering in one bold typeface. It knows nothing of the game's frames;
// the artwork files use it. Everything runs on the generator's single thread.
#pragma once

#include <cairo.h>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace gfx {

// A colour with straight (not premultiplied) alpha, each channel 0..1.
struct Rgb {
    double r, g, b, a;
};

constexpr Rgb rgb(int r, int g, int b, double a = 1.0) {
    return {r / 255.0, g / 255.0, b / 255.0, a};
}
Rgb mix(Rgb from, Rgb to, double t);
// Positive amounts move toward white, negative toward black; -1..1.
Rgb shade(Rgb colour, double amount);
Rgb withAlpha(Rgb colour, double alpha);

// An ARGB32 picture (premultiplied, as cairo keeps it), owned by value.
class Image {
public:
    Image(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    cairo_surface_t* surface() const { return surface_.get(); }

private:
    struct Release {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    int width_;
    int height_;
    std::unique_ptr<cairo_surface_t, Release> surface_;
};

// A cairo context drawing into one Image; let it go before the image is read or written.
class Pen {
public:
    explicit Pen(const Image& image);
    ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;
    operator cairo_t*() const { return cr_; }

private:
    cairo_t* cr_;
};

// splitmix64: the same seed gives the same pictures on every machine and standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    double unit(); // 0 <= x < 1
    double range(double low, double high);
    int below(int count); // 0 .. count-1

private:
    std::uint64_t state_;
};

struct Stop {
    double offset;
    Rgb colour;
};

void setColour(cairo_t* cr, Rgb colour);
void fillWith(cairo_t* cr, Rgb colour);                 // fills and clears the path
void fillKeep(cairo_t* cr, Rgb colour);                 // fills, keeps the path
void strokeWith(cairo_t* cr, Rgb colour, double width); // strokes and clears the path
void setLinear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops);
void setRadial(cairo_t* cr, double cx, double cy, double r0, double r1, std::initializer_list<Stop> stops);
// Radial gradient whose inner circle sits at (fx, fy): a light source off centre.
void setRadialFocus(cairo_t* cr, double fx, double fy, double cx, double cy, double radius,
                    std::initializer_list<Stop> stops);

void roundRect(cairo_t* cr, double x, double y, double w, double h, double radius);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// A lumpy closed outline around (cx, cy): `points` radii jittered by up to `roughness` (fraction).
void blob(cairo_t* cr, double cx, double cy, double rx, double ry, int points, double roughness,
          Random& random);
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int tips, double turnRadians);
void polygon(cairo_t* cr, std::initializer_list<double> xy);

// Lettering in the generator's bold typeface. Must be loaded once before any text is drawn.
bool loadTypeface(const std::string& fontFile, std::string& error);
void releaseTypeface();
struct TextSize {
    double width, height;
};
TextSize measureText(cairo_t* cr, const std::string& text, double size);
// Centres the ink of `text` on (cx, cy); an outline of `outlineWidth` (0 for none) is drawn under it.
void drawText(cairo_t* cr, const std::string& text, double size, double cx, double cy, Rgb fill, Rgb outline,
              double outlineWidth);

} // namespace gfx
