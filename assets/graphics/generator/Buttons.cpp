// Every "bt-" frame. A button is a glossy tile with a white pictogram; buttons that stand alone in
// a dialog also carry a short word, while those whose word the game lays over them (go, ready,
// register, send, practice) leave room for it. The pressed look is made by the game (a tint).
#include "Artwork.h"
#include "Motifs.h"
#include "Palette.h"
#include "Ui.h"

#include <cmath>
#include <functional>
#include <string>

namespace gfx {

using namespace palette;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Pictograms are paths in a box of 100 units centred on the origin, filled by fillGlyph.
using Glyph = std::function<void(cairo_t*)>;

// Adds a ring segment to the current path: the outer edge runs forward, the inner edge runs back,
// and closing joins them. The opposite directions keep the middle empty even when from and to span
// a full circle. Angles are radians growing clockwise, since y points down. Without the new
// sub-path, cairo would draw a line from the previous shape's current point to the start of the
// arc.
void arcBand(cairo_t* cr, double r, double thickness, double from, double to) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, r + thickness / 2, from, to);
    cairo_arc_negative(cr, 0, 0, r - thickness / 2, to, from);
    cairo_close_path(cr);
}

// Builds a thick line as a four-cornered polygon by moving both end points half the thickness
// along the normal. From (-26, -26) to (26, 26) with thickness 16 the normal is about (-5.7, 5.7).
// The ends are cut square exactly at the given points. The corners turn the same way whatever the
// bar's direction, so under cairo's default winding rule crossing bars merge instead of
// cancelling.
void bar(cairo_t* cr, double x0, double y0, double x1, double y1, double thickness) {
    const double a = std::atan2(y1 - y0, x1 - x0), nx = -std::sin(a) * thickness / 2,
                 ny = std::cos(a) * thickness / 2;
    polygon(cr, {x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny});
}

void glyphArrowLeft(cairo_t* cr) {
    polygon(cr, {-36, 0, -2, -32, -2, -14, 34, -14, 34, 14, -2, 14, -2, 32});
}

// Mirrors the left arrow. Cairo transforms points as they are added and the path is not part of
// the saved state, so the flipped outline survives the restore.
void glyphArrowRight(cairo_t* cr) {
    cairo_save(cr);
    cairo_scale(cr, -1, 1);
    glyphArrowLeft(cr);
    cairo_restore(cr);
}

// A cog: a ring with eight teeth round it.
void glyphGear(cairo_t* cr) {
    // The ring covers radii 13 to 29, and the teeth start at 24, so each tooth is rooted inside
    // the ring and no gap shows between them.
    arcBand(cr, 21, 16, 0, 2 * 3.14159265358979323846);
    for (int tooth = 0; tooth < 8; ++tooth) {
        cairo_save(cr);
        cairo_rotate(cr, tooth * 3.14159265358979323846 / 4);
        roundRect(cr, -7, -38, 14, 14, 2);
        cairo_restore(cr);
    }
}

void glyphQuestion(cairo_t* cr) {
    // The hook sweeps 270 degrees clockwise, from just below the left side over the top to 81
    // degrees, almost straight down, where the short bar picks it up and leads into the stem.
    arcBand(cr, 16, 11, -3.14159265358979323846 * 1.05, 3.14159265358979323846 * 0.45);
    bar(cr, 4, 15, 0, 22, 11);
    roundRect(cr, -5.5, 17, 11, 12, 2);
    ellipse(cr, 0, 36, 7, 7);
}

void glyphMinus(cairo_t* cr) {
    roundRect(cr, -30, -7, 60, 14, 4);
}

// The upright crosses the minus bar in a 14 by 14 square at the centre. Both come from roundRect,
// so the winding rule fills the crossing; an even-odd rule would punch a hole there.
void glyphPlus(cairo_t* cr) {
    glyphMinus(cr);
    roundRect(cr, -7, -30, 14, 60, 4);
}

void speakerBody(cairo_t* cr) {
    polygon(cr, {-38, -14, -20, -14, 2, -34, 2, 34, -20, 14, -38, 14});
}

void glyphSoundOn(cairo_t* cr) {
    speakerBody(cr);
    cairo_save(cr);
    // Both waves share a centre just right of the cone. Their bands cover radii 12 to 20 and 27 to
    // 35, which leaves 7 units between them.
    cairo_translate(cr, 4, 0);
    arcBand(cr, 16, 8, -0.8, 0.8);
    arcBand(cr, 31, 8, -0.8, 0.8);
    cairo_restore(cr);
}

void glyphSoundOff(cairo_t* cr) {
    speakerBody(cr);
    bar(cr, 12, -16, 38, 16, 9);
    bar(cr, 12, 16, 38, -16, 9);
}

void glyphPause(cairo_t* cr) {
    roundRect(cr, -24, -30, 17, 60, 4);
    roundRect(cr, 7, -30, 17, 60, 4);
}

void glyphPlay(cairo_t* cr) {
    polygon(cr, {-22, -32, 32, 0, -22, 32});
}

void glyphReplay(cairo_t* cr) {
    // Runs from -63 to 261 degrees, leaving a 36 degree gap at the top. The triangle covers the
    // band's start, near (12, -23), and points right.
    arcBand(cr, 26, 12, -kPi * 0.35, kPi * 1.45);
    polygon(cr, {10, -40, 34, -26, 8, -12});
}

void glyphNext(cairo_t* cr) {
    polygon(cr, {-34, -28, -12, -28, 10, 0, -12, 28, -34, 28, -12, 0});
    // The same chevron moved 34 units right; each is 22 units thick, so 12 units stay open between
    // the two.
    polygon(cr, {0, -28, 22, -28, 44, 0, 22, 28, 0, 28, 22, 0});
}

void glyphLeave(cairo_t* cr) {
    // A door frame with an arrow stepping out of it.
    polygon(cr, {-36, -36, 8, -36, 8, -20, -22, -20, -22, 20, 8, 20, 8, 36, -36, 36});
    polygon(cr, {-10, -9, 16, -9, 16, -24, 40, 0, 16, 24, 16, 9, -10, 9});
}

void glyphFind(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, -8, -8);
    arcBand(cr, 20, 10, 0, 2 * kPi);
    cairo_restore(cr);
    bar(cr, 10, 10, 34, 34, 14);
}

void glyphFlag(cairo_t* cr) {
    roundRect(cr, -32, -38, 8, 78, 3);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, -24, -34);
    cairo_curve_to(cr, -6, -44, 10, -24, 36, -32);
    cairo_line_to(cr, 36, 2);
    cairo_curve_to(cr, 10, 10, -6, -10, -24, 0);
    cairo_close_path(cr);
}

void glyphShare(cairo_t* cr) {
    // The bars stop inside the discs added below, which hide their square ends.
    bar(cr, -22, 0, 20, -22, 8);
    bar(cr, -22, 0, 20, 22, 8);
    ellipse(cr, -22, 0, 13, 13);
    ellipse(cr, 22, -24, 13, 13);
    ellipse(cr, 22, 24, 13, 13);
}

void glyphStar(cairo_t* cr) {
    star(cr, 0, 3, 38, 16, 5, 0);
}

void glyphGrid(cairo_t* cr) {
    for (double x : {-30.0, 4.0}) {
        for (double y : {-30.0, 4.0}) {
            roundRect(cr, x, y, 26, 26, 6);
        }
    }
}

// Only the envelope's body. Its fold is stroked by the details painter of "bt-mail", whose points
// lie just inside this rectangle, so a change of size here needs the same change there.
void glyphMail(cairo_t* cr) {
    roundRect(cr, -36, -24, 72, 48, 5);
}

void glyphFriends(cairo_t* cr) {
    ellipse(cr, -14, -14, 13, 13);
    ellipse(cr, 18, -8, 11, 11);
    cairo_new_sub_path(cr);
    // With y pointing down, the arc from pi to 2 pi is the upper half of the circle; closing it
    // gives shoulders with a flat base at y = 30.
    cairo_arc(cr, -14, 30, 24, kPi, 2 * kPi);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 20, 30, 19, kPi, 2 * kPi);
    cairo_close_path(cr);
}

void glyphTrophy(cairo_t* cr) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, -26, -34);
    cairo_line_to(cr, 26, -34);
    cairo_curve_to(cr, 26, 0, 12, 12, 0, 12);
    cairo_curve_to(cr, -12, 12, -26, 0, -26, -34);
    cairo_close_path(cr);
    cairo_save(cr);
    cairo_translate(cr, -26, -18);
    // The handles are half rings centred on the cup's rim corners: 90 to 270 degrees is the left
    // half, -90 to 90 the right.
    arcBand(cr, 11, 7, kPi * 0.5, kPi * 1.5);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, 26, -18);
    arcBand(cr, 11, 7, -kPi * 0.5, kPi * 0.5);
    cairo_restore(cr);
    // Cup, stem and foot each overlap the next by 2 units, so no seam shows between them.
    roundRect(cr, -6, 10, 12, 16, 2);
    roundRect(cr, -20, 24, 40, 12, 3);
}

// Box and lid together span y from -22 to 34. The ribbon in the details of "bt-gift" is 56 units
// high to cover exactly that span.
void glyphGift(cairo_t* cr) {
    roundRect(cr, -30, -8, 60, 42, 4);
    roundRect(cr, -36, -22, 72, 16, 4);
}

void glyphChat(cairo_t* cr) {
    ellipse(cr, -8, -8, 30, 22);
    polygon(cr, {-26, 4, -34, 26, -10, 12});
    ellipse(cr, 20, 14, 20, 15);
    polygon(cr, {28, 22, 38, 38, 16, 26});
}

void glyphBubble(cairo_t* cr) {
    ellipse(cr, 0, -4, 38, 30);
    polygon(cr, {-16, 18, -26, 40, 2, 24});
}

void glyphCheck(cairo_t* cr) {
    polygon(cr, {-36, 0, -22, -14, -8, 2, 24, -32, 38, -18, -8, 30});
}

void glyphCross(cairo_t* cr) {
    bar(cr, -26, -26, 26, 26, 16);
    bar(cr, -26, 26, 26, -26, 16);
}

void glyphTrash(cairo_t* cr) {
    // The bin starts at y = -18 and the lid ends at -20, so a 2 unit slit separates them, while
    // the handle overlaps the lid and stays joined to it.
    polygon(cr, {-24, -18, 24, -18, 18, 36, -18, 36});
    roundRect(cr, -32, -30, 64, 10, 3);
    roundRect(cr, -10, -38, 20, 10, 3);
}

void glyphTarget(cairo_t* cr) {
    arcBand(cr, 30, 9, 0, 2 * kPi);
    arcBand(cr, 14, 9, 0, 2 * kPi);
    ellipse(cr, 0, 0, 4, 4);
}

// Draws `glyph` at (cx, cy) scaled to `size`, in white with a shadow, then lets `details` add
// coloured marks in the same unit box.
void placeGlyph(cairo_t* cr, double cx, double cy, double size, const Glyph& glyph,
                const Glyph& details = nullptr) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, size / 100, size / 100);
    // Drops any path left by earlier drawing, which would otherwise be filled together with the
    // pictogram.
    cairo_new_path(cr);
    glyph(cr);
    // The path keeps its scaled position, but the filling below works in pixels again, so its
    // measurements do not vary with the pictogram's size.
    cairo_restore(cr);
    fillGlyph(cr, kCream);
    // An empty function means no details. They are painted over the finished pictogram and must
    // fill or stroke their own paths. Stroke widths are in box units here: a width of 5 at size 67
    // comes out about 3.3 pixels wide.
    if (details) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, size / 100, size / 100);
        details(cr);
        cairo_restore(cr);
    }
}

enum class Caption { None, Below }; // Below: room under the pictogram for the word the game writes there

// A square-ish tile with a pictogram, optionally raised over room for a word: the game writes that
// word in the player's language (src/ui/GameButton.cpp, at the same place).
void iconTile(SpriteSheet& sheet, const std::string& name, int w, int h, Rgb colour, Glyph glyph,
              Caption caption = Caption::None, Glyph details = nullptr) {
    // Captures by value, so the painter holds its own copies of the colour and both glyph
    // functions and does not depend on this call's arguments staying alive.
    sheet.draw(name, w, h, [=](cairo_t* cr, double bw, double bh) {
        drawTile(cr, 0, 0, bw, bh, 18, colour);
        // Pictograms are centred on the upper 93 percent of the tile. A 128 by 112 tile with room
        // for a word has a face of about 104, putting a 57 pixel pictogram at y = 42 and leaving
        // some 34 pixels of face under it.
        const double face = bh * 0.93;
        if (caption == Caption::None) {
            placeGlyph(cr, bw / 2, face / 2, std::min(bw, face) * 0.72, glyph, details);
        } else {
            placeGlyph(cr, bw / 2, face * 0.4, face * 0.55, glyph, details);
        }
    });
}

void roundButton(SpriteSheet& sheet, const std::string& name, int size, Rgb colour, Glyph glyph) {
    sheet.draw(name, size, size, [=](cairo_t* cr, double w, double h) {
        // The radius stops one pixel short of the image edge. The pictogram sits slightly above
        // the middle: on an 84 pixel button it is 47 pixels across, centred at y = 39.5.
        drawRoundTile(cr, w / 2, h / 2, w / 2 - 1, colour);
        placeGlyph(cr, w / 2, h * 0.47, w * 0.56, glyph);
    });
}

// A wide tile the game writes its own word on.
void labelTile(SpriteSheet& sheet, const std::string& name, int w, int h, Rgb colour) {
    sheet.draw(name, w, h, [=](cairo_t* cr, double bw, double bh) {
        drawTile(cr, 0, 0, bw, bh, bh * 0.3, colour);
        // Studs at both ends so the plain tile reads as a finished button.
        for (double x : {14.0, bw - 14}) {
            ellipse(cr, x, bh * 0.46, 4, 4);
            fillKeep(cr, shade(colour, 0.5));
            strokeWith(cr, shade(colour, -0.5), 1.5);
        }
    });
}

constexpr Rgb kButtonGreen = rgb(92, 178, 48);
constexpr Rgb kButtonRed = rgb(206, 64, 44);
constexpr Rgb kButtonAmber = rgb(240, 156, 36);
constexpr Rgb kButtonBlue = rgb(44, 128, 220);
constexpr Rgb kButtonPurple = rgb(140, 82, 196);
constexpr Rgb kButtonTeal = rgb(34, 160, 156);
constexpr Rgb kButtonCream = rgb(255, 214, 126); // light, for the brown words the game writes on it
constexpr Rgb kButtonWood = rgb(170, 104, 50);

void drawMatchButtons(SpriteSheet& sheet) {
    roundButton(sheet, "bt-pause", 84, kButtonAmber, glyphPause);
    roundButton(sheet, "bt-quickchat", 92, kButtonTeal, glyphBubble);
    sheet.draw("bt-bomb", 140, 104, [](cairo_t* cr, double w, double h) {
        drawTile(cr, 0, 0, w, h, 22, rgb(176, 48, 36));
        drawBomb(cr, 38, 46, 66, true);
        // The game writes the bomb count from (63, 27) up, bottom left: a dark plate behind it.
        drawInset(cr, 60, h - 27 - 44, w - 68, 40, 12, withAlpha(kSlate, 0.85));
    });
}

void drawMenuButtons(SpriteSheet& sheet) {
    // Painted directly because iconTile centres its pictogram, while this one stays at the left:
    // the triangle ends near x = 91 and the rest of the 320 pixels is free for the word.
    sheet.draw("bt-play", 320, 124, [](cairo_t* cr, double w, double h) {
        drawTile(cr, 0, 0, w, h, 36, kButtonGreen);
        placeGlyph(cr, 70, h * 0.45, 64, glyphPlay); // the game writes the word right of it
    });
    sheet.draw("bt-practice", 300, 100, [](cairo_t* cr, double w, double h) {
        drawTile(cr, 0, 0, w, h, 30, kButtonCream);
        placeGlyph(cr, 40, h * 0.45, 52, glyphTarget);
    });
    labelTile(sheet, "bt-blue", 270, 120, kButtonBlue);
    labelTile(sheet, "bt-register", 240, 100, kButtonCream);
    labelTile(sheet, "bt-send", 160, 80, kButtonCream);
    iconTile(sheet, "bt-back", 110, 100, kButtonWood, glyphArrowLeft);
    iconTile(sheet, "bt-sound-o", 110, 100, kButtonAmber, glyphSoundOn);
    iconTile(sheet, "bt-sound-f", 110, 100, rgb(160, 120, 96), glyphSoundOff);
    iconTile(sheet, "bt-settings", 110, 100, kButtonTeal, glyphGear);
    iconTile(sheet, "bt-face", 100, 100, kButtonBlue, glyphFriends);
    iconTile(sheet, "bt-gift", 100, 100, kButtonRed, glyphGift, Caption::None, [](cairo_t* cr) {
        cairo_rectangle(cr, -6, -22, 12, 56);
        fillWith(cr, kRed);
        ellipse(cr, -10, -28, 10, 6);
        ellipse(cr, 10, -28, 10, 6);
        strokeWith(cr, kCream, 4);
    });
    iconTile(sheet, "bt-rank", 100, 100, kButtonPurple, glyphTrophy);
    iconTile(sheet, "bt-more", 100, 100, kButtonTeal, glyphGrid);
    iconTile(sheet, "bt-mail", 100, 100, kButtonAmber, glyphMail, Caption::None, [](cairo_t* cr) {
        cairo_move_to(cr, -34, -22);
        cairo_line_to(cr, 0, 6);
        cairo_line_to(cr, 34, -22);
        strokeWith(cr, kAmberDark, 5);
    });
    iconTile(sheet, "bt-chat", 110, 100, kButtonTeal, glyphChat);
    iconTile(sheet, "bt-find", 120, 110, kButtonPurple, glyphFind, Caption::Below);
}

void drawDialogButtons(SpriteSheet& sheet) {
    iconTile(sheet, "bt-replay", 128, 112, kButtonGreen, glyphReplay, Caption::Below);
    iconTile(sheet, "bt-resume", 128, 112, kButtonGreen, glyphPlay, Caption::Below);
    iconTile(sheet, "bt-next", 128, 112, kButtonGreen, glyphNext, Caption::Below);
    iconTile(sheet, "bt-leave", 128, 112, kButtonRed, glyphLeave, Caption::Below);
    iconTile(sheet, "bt-surrender", 128, 112, kButtonRed, glyphFlag, Caption::Below);
    iconTile(sheet, "bt-share", 128, 112, kButtonBlue, glyphShare, Caption::Below);
    iconTile(sheet, "bt-rate", 128, 112, kButtonAmber, glyphStar, Caption::Below);
    roundButton(sheet, "bt-v", 100, kButtonGreen, glyphCheck);
    roundButton(sheet, "bt-x", 100, kButtonRed, glyphCross);
    roundButton(sheet, "bt-clear", 90, kButtonWood, glyphTrash);
    roundButton(sheet, "bt-help", 100, kButtonBlue, glyphQuestion);
    roundButton(sheet, "bt-minus", 64, kButtonWood, glyphMinus);
    roundButton(sheet, "bt-plus", 64, kButtonWood, glyphPlus);
    roundButton(sheet, "bt-page-l", 90, kButtonAmber, glyphArrowLeft);
    roundButton(sheet, "bt-page-r", 90, kButtonAmber, glyphArrowRight);
    labelTile(sheet, "bt-lang", 104, 56, kButtonBlue);
}

} // namespace

// The menu and dialog buttons share one sheet, so a name must be unique across both functions, not
// just within one.
void drawButtons(Sheets& sheets) {
    drawMatchButtons(sheets.match);
    drawMenuButtons(sheets.interface);
    drawDialogButtons(sheets.interface);
}

} // namespace gfx
