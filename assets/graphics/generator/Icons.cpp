// Icons and marks: the shop items, the bag prizes ("b-"), the six emotions, speech bubbles, the
// win/draw/loss marks, seat marks, medals, the busy spinner, the versus emblem with its two
// turning rings, and the firefly of the home screen.
#include "Artwork.h"
#include "Motifs.h"
#include "Palette.h"
#include "Ui.h"

#include <cmath>
#include <string>

namespace gfx {

using namespace palette;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A shop item shown as a button: the item on a glowing round plate.
void itemPlate(cairo_t* cr, double w, double h) {
    // The plate's centre is 2 below the middle of the picture; the inner ring further down shares
    // that centre and runs 6 inside the edge.
    ellipse(cr, w / 2, h / 2 + 2, w / 2 - 3, h / 2 - 3);
    setRadial(cr, w / 2, h / 2, 0, w / 2,
              {{0, rgb(255, 236, 170)}, {0.7, rgb(236, 170, 70)}, {1, rgb(150, 84, 30)}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 3);
    ellipse(cr, w / 2, h / 2 + 2, w / 2 - 9, h / 2 - 9);
    strokeWith(cr, withAlpha(kCream, 0.6), 2);
}

// Each item is drawn over its plate at about 0.7 of the picture's width, so the plate shows all
// round it: 0.74 of 106 is about 78.
void drawShopItems(SpriteSheet& sheet) {
    constexpr int kSize = 106; // the item buttons stand 220 points apart over their cards
    sheet.draw("ic-strength", kSize, kSize, [](cairo_t* cr, double w, double h) {
        itemPlate(cr, w, h);
        drawStrengthDrink(cr, w / 2, h / 2 + 2, w * 0.74);
    });
    sheet.draw("ic-clover", kSize, kSize, [](cairo_t* cr, double w, double h) {
        itemPlate(cr, w, h);
        drawClover(cr, w / 2, h / 2, w * 0.72);
    });
    sheet.draw("ic-solution", kSize, kSize, [](cairo_t* cr, double w, double h) {
        itemPlate(cr, w, h);
        drawSolutionFlask(cr, w / 2, h / 2 + 2, w * 0.74);
    });
    sheet.draw("ic-bomb", kSize, kSize, [](cairo_t* cr, double w, double h) {
        itemPlate(cr, w, h);
        drawBomb(cr, w / 2, h / 2 + 4, w * 0.7, true);
    });
}

// These have no plate behind them, so the motifs take 0.92 to 0.98 of the width and stay readable
// at 64 points.
void drawPrizes(SpriteSheet& sheet) {
    constexpr int kSize = 64;
    sheet.draw("b-bomb", kSize, kSize,
               [](cairo_t* cr, double w, double h) { drawBomb(cr, w / 2, h / 2 + 3, w * 0.92, true); });
    sheet.draw("b-clover", kSize, kSize,
               [](cairo_t* cr, double w, double h) { drawClover(cr, w / 2, h / 2, w * 0.98); });
    sheet.draw("b-coin", kSize, kSize,
               [](cairo_t* cr, double w, double h) { drawCoin(cr, w / 2, h / 2, w * 0.94); });
    sheet.draw("b-solution", kSize, kSize,
               [](cairo_t* cr, double w, double h) { drawSolutionFlask(cr, w / 2, h / 2 + 1, w * 0.98); });
    sheet.draw("b-strength", kSize, kSize,
               [](cairo_t* cr, double w, double h) { drawStrengthDrink(cr, w / 2, h / 2 + 1, w * 0.98); });
}

enum class Mood { Smile, Laugh, Angry, Cry, Shocked, Love };

// r is the half height; the eye is a little narrower. The white glint sits up and to the left, on
// the side where face() puts its highlight.
void eye(cairo_t* cr, double x, double y, double r) {
    ellipse(cr, x, y, r * 0.8, r);
    fillWith(cr, kInk);
    ellipse(cr, x - r * 0.25, y - r * 0.35, r * 0.28, r * 0.28);
    fillWith(cr, kWhite);
}

// The outline starts at the lower tip, runs up the left lobe to the notch and returns down the
// right one. Its height is not centred on y: the tip lies 0.9 * s below, the notch 0.4 * s above.
void heart(cairo_t* cr, double x, double y, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x, y + s * 0.9);
    cairo_curve_to(cr, x - s * 1.4, y, x - s * 0.8, y - s * 1.1, x, y - s * 0.4);
    cairo_curve_to(cr, x + s * 0.8, y - s * 1.1, x + s * 1.4, y, x, y + s * 0.9);
    cairo_close_path(cr);
    fillKeep(cr, kRed);
    strokeWith(cr, kInk, 2);
}

// Measures derive from the radius r, apart from line widths and a few small offsets that are fixed
// pixels. In the 96-point pictures r is 44 and the centre is (48, 48), which puts the eyes near x
// 32 and 64 at a height of about 40.
void face(cairo_t* cr, double w, double h, Mood mood) {
    const double cx = w / 2, cy = h / 2, r = w / 2 - 4;
    const Rgb skin = mood == Mood::Angry ? rgb(240, 110, 60) : kGold;
    ellipse(cr, cx, cy, r, r);
    // The gradient's bright point lies up and to the left of the centre, which makes the flat disc
    // look like a ball.
    setRadialFocus(cr, cx - r * 0.35, cy - r * 0.4, cx, cy, r * 1.1,
                   {{0, shade(skin, 0.55)}, {0.6, skin}, {1, shade(skin, -0.4)}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 3.5);
    const double ey = cy - r * 0.18, ex = r * 0.36;
    switch (mood) {
    case Mood::Smile:
        eye(cr, cx - ex, ey, r * 0.14);
        eye(cr, cx + ex, ey, r * 0.14);
        // As y grows downward, angles between 0 and kPi lie in the lower half of the circle, so
        // this arc is a smile.
        cairo_arc(cr, cx, cy + r * 0.05, r * 0.5, 0.2 * kPi, 0.8 * kPi);
        strokeWith(cr, kInk, 4);
        break;
    case Mood::Laugh:
        // side is -1 for the left eye and 1 for the right one, which places the same upward
        // chevron on both sides of the face.
        for (double side : {-1.0, 1.0}) {
            cairo_move_to(cr, cx + side * ex - r * 0.14, ey + 2);
            cairo_line_to(cr, cx + side * ex, ey - r * 0.1);
            cairo_line_to(cr, cx + side * ex + r * 0.14, ey + 2);
            strokeWith(cr, kInk, 4);
        }
        cairo_move_to(cr, cx - r * 0.5, cy + r * 0.12);
        cairo_curve_to(cr, cx - r * 0.4, cy + r * 0.8, cx + r * 0.4, cy + r * 0.8, cx + r * 0.5,
                       cy + r * 0.12);
        cairo_close_path(cr);
        fillKeep(cr, rgb(150, 30, 30));
        strokeWith(cr, kInk, 3);
        ellipse(cr, cx, cy + r * 0.5, r * 0.2, r * 0.1);
        fillWith(cr, rgb(240, 110, 110));
        break;
    case Mood::Angry:
        for (double side : {-1.0, 1.0}) {
            eye(cr, cx + side * ex, ey + 3, r * 0.12);
            // The brow's outer end is higher than its inner end, so both brows slope down toward
            // the nose. Multiplying by side mirrors them. The eyes above sit 3 lower than in the
            // other faces to leave room.
            cairo_move_to(cr, cx + side * (ex + r * 0.2), ey - r * 0.25);
            cairo_line_to(cr, cx + side * (ex - r * 0.16), ey - r * 0.08);
            strokeWith(cr, kInk, 5);
        }
        // The negative arc runs over the top of a circle centred low on the face, which gives a
        // frown. cairo_arc with the same angles would go the long way round, through the bottom.
        cairo_arc_negative(cr, cx, cy + r * 0.7, r * 0.35, -0.2 * kPi, -0.8 * kPi);
        strokeWith(cr, kInk, 4);
        break;
    case Mood::Cry:
        for (double side : {-1.0, 1.0}) {
            // Angles just past kPi to just short of 2 * kPi trace the top of a small circle: an
            // eye closed in an upward bow.
            cairo_arc(cr, cx + side * ex, ey, r * 0.13, kPi * 1.1, kPi * 1.9);
            strokeWith(cr, kInk, 4);
        }
        cairo_arc_negative(cr, cx, cy + r * 0.62, r * 0.3, -0.15 * kPi, -0.85 * kPi);
        strokeWith(cr, kInk, 4);
        // One tear, under the left eye only. Both curves meet in the point at ey + 6, and the
        // rounded end hangs 22 lower.
        cairo_move_to(cr, cx - ex, ey + 6);
        cairo_curve_to(cr, cx - ex - 8, ey + 18, cx - ex - 4, ey + 28, cx - ex, ey + 28);
        cairo_curve_to(cr, cx - ex + 4, ey + 28, cx - ex + 8, ey + 18, cx - ex, ey + 6);
        fillKeep(cr, rgb(110, 190, 250));
        strokeWith(cr, kInk, 1.5);
        break;
    case Mood::Shocked:
        // The eyes are wider than the smile's, 0.17 of r against 0.14, for a stare.
        eye(cr, cx - ex, ey, r * 0.17);
        eye(cr, cx + ex, ey, r * 0.17);
        ellipse(cr, cx, cy + r * 0.42, r * 0.17, r * 0.22);
        fillKeep(cr, rgb(110, 26, 26));
        strokeWith(cr, kInk, 3);
        break;
    case Mood::Love:
        heart(cr, cx - ex, ey, r * 0.2);
        heart(cr, cx + ex, ey, r * 0.2);
        cairo_arc(cr, cx, cy + r * 0.1, r * 0.42, 0.2 * kPi, 0.8 * kPi);
        strokeWith(cr, kInk, 4);
        break;
    }
    // Painted after the features, so the shine lies over whichever mood was drawn.
    ellipse(cr, cx - r * 0.42, cy - r * 0.55, r * 0.2, r * 0.1);
    fillWith(cr, withAlpha(kWhite, 0.6));
}

void drawEmotions(SpriteSheet& sheet) {
    // The order of this array fixes the sprite names: Smile is "emo-1" and Love is "emo-6". Moving
    // an entry would show another face under an existing name.
    const Mood moods[] = {Mood::Smile, Mood::Laugh, Mood::Angry, Mood::Cry, Mood::Shocked, Mood::Love};
    for (int i = 0; i < 6; ++i) {
        const Mood mood = moods[i];
        sheet.draw("emo-" + std::to_string(i + 1), 96, 96,
                   [mood](cairo_t* cr, double w, double h) { face(cr, w, h, mood); });
    }
}

// A white speech bubble with its tail at the bottom, on the left (tailLeft) or the right.
void speechBubble(cairo_t* cr, double w, double h, double tailHeight, bool tailLeft) {
    // The margin of 3 leaves room for the outline, whose 5 reach 2.5 beyond the path. For a 130 by
    // 100 bubble with a tail of 22 the body is 75 high and ends at 78; the tail starts at 73,
    // overlapping the body, and its tip is at 97.
    const double bodyHeight = h - tailHeight - 3;
    const double tx = tailLeft ? w * 0.22 : w * 0.78, dir = tailLeft ? -1 : 1;
    cairo_new_path(cr);
    roundRect(cr, 3, 3, w - 6, bodyHeight, bodyHeight * 0.4);
    // Body and tail are each built once and kept as copies, because the same pair of outlines is
    // needed for the ink and again for the fill.
    cairo_path_t* body = cairo_copy_path(cr);
    cairo_new_path(cr);
    polygon(cr,
            {tx - 10, bodyHeight - 2, tx + dir * 4 + (tailLeft ? 6 : -6), h - 3, tx + 12, bodyHeight - 2});
    cairo_path_t* tail = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, body);
    cairo_append_path(cr, tail);
    // The ink goes round both shapes before either is filled. The fill then covers the ink that
    // lies under it, leaving about 2.5 of outline outside, and one gradient runs through body and
    // tail together.
    strokeWith(cr, kInk, 5);
    cairo_append_path(cr, body);
    cairo_append_path(cr, tail);
    setLinear(cr, 0, 0, 0, h, {{0, kWhite}, {1, rgb(226, 222, 214)}});
    cairo_fill(cr);
    // Paths returned by cairo_copy_path belong to the caller, so both must be destroyed here.
    cairo_path_destroy(body);
    cairo_path_destroy(tail);
}

// The names tell where the bubble stands, and the tail is on the opposite side: "ic-chat-right"
// has its tail on the left. The emotion bubbles and the chat body go to the match sheet, the
// message marks to the interface sheet.
void drawBubbles(SpriteSheet& match, SpriteSheet& interface) {
    // Emotion bubbles beside a miner; the emotion sits at (65, 40) from the bubble's bottom left.
    match.draw("ic-chat-right", 130, 100,
               [](cairo_t* cr, double w, double h) { speechBubble(cr, w, h, 22, true); });
    match.draw("ic-chat-left", 130, 100,
               [](cairo_t* cr, double w, double h) { speechBubble(cr, w, h, 22, false); });
    // Stretched by the chat panel: plain body, even corners, white so that tints show true.
    match.draw("chatbubble", 60, 44, [](cairo_t* cr, double w, double h) {
        // There is no outline, and the gradient is pure grey, so a tint keeps its hue over the
        // whole height.
        roundRect(cr, 1, 1, w - 2, h - 2, 14);
        setLinear(cr, 0, 0, 0, h, {{0, kWhite}, {1, rgb(232, 232, 232)}});
        cairo_fill(cr);
    });
    // "A new message" marks over a room card: a bubble with three dots.
    for (bool left : {true, false}) {
        interface.draw(left ? "ic-msg-left" : "ic-msg-right", 92, 72,
                       [left](cairo_t* cr, double w, double h) {
                           // The tail flag is inverted because the left mark points to the right.
                           speechBubble(cr, w, h, 16, !left);
                           for (int i = -1; i <= 1; ++i) {
                               // The dots are centred on the body, not on the whole picture: at a
                               // height of 72 with a tail of 16 they lie at 30, while the body
                               // runs from 3 to 56.
                               ellipse(cr, w / 2 + i * 18, (h - 16) / 2 + 2, 6, 6);
                               fillWith(cr, kBlue);
                           }
                       });
    }
}

// The radius stops 2 short of the picture's edge, enough for the 1.25 by which the outline reaches
// past the path.
void markDisc(cairo_t* cr, double w, double h, Rgb colour) {
    ellipse(cr, w / 2, h / 2, w / 2 - 2, h / 2 - 2);
    setRadialFocus(cr, w * 0.35, h * 0.3, w / 2, h / 2, w / 2,
                   {{0, shade(colour, 0.5)}, {0.7, colour}, {1, shade(colour, -0.4)}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 2.5);
}

void drawMarks(SpriteSheet& sheet) {
    sheet.draw("ic-alert", 44, 44, [](cairo_t* cr, double w, double h) {
        markDisc(cr, w, h, kRed);
        drawText(cr, "!", 30, w / 2, h / 2, kWhite, kInk, 1.5);
    });
    sheet.draw("ic-win", 46, 46, [](cairo_t* cr, double w, double h) {
        markDisc(cr, w, h, kTeal);
        drawCrown(cr, w / 2, h / 2 + 1, w * 0.62);
    });
    sheet.draw("ic-draw", 46, 46, [](cairo_t* cr, double w, double h) {
        markDisc(cr, w, h, kPurple);
        drawText(cr, "=", 32, w / 2, h / 2, kCream, kInk, 1.5);
    });
    sheet.draw("ic-lose", 46, 46, [](cairo_t* cr, double w, double h) {
        markDisc(cr, w, h, rgb(170, 60, 28));
        // An arrow pointing down: shaft from 10 to 22, head from there to the tip at 36. These
        // heights are fixed for a 46-point picture, while the x values follow the width, so
        // another size would need new heights.
        polygon(cr, {w / 2 - 6, 10, w / 2 + 6, 10, w / 2 + 6, 22, w / 2 + 13, 22, w / 2, 36, w / 2 - 13, 22,
                     w / 2 - 6, 22});
        fillGlyph(cr, kCream);
    });
    // Seat marks: a red ring for the left seat, a blue square for the right one.
    sheet.draw("ic-o", 62, 62, [](cairo_t* cr, double w, double h) {
        // The path is 8 inside the edge so that the 16 of ink just reaches it: radius 23 in a
        // 62-point picture, ink from 15 to 31. The red, 10 wide, covers 18 to 28 and leaves 3 of
        // ink on either side.
        ellipse(cr, w / 2, h / 2, w / 2 - 8, h / 2 - 8);
        strokeWith(cr, kInk, 16);
        ellipse(cr, w / 2, h / 2, w / 2 - 8, h / 2 - 8);
        strokeWith(cr, kRed, 10);
        ellipse(cr, w / 2 - 6, h / 2 - 12, 6, 3);
        fillWith(cr, withAlpha(kWhite, 0.7));
    });
    sheet.draw("ic-sq", 62, 62, [](cairo_t* cr, double w, double h) {
        // The same inset and widths as the ring, so the two seat marks have equally thick bands
        // and borders.
        roundRect(cr, 8, 8, w - 16, h - 16, 5);
        strokeWith(cr, kInk, 16);
        roundRect(cr, 8, 8, w - 16, h - 16, 5);
        strokeWith(cr, kBlue, 10);
    });
    // Indexed by rank - 1, so the order must stay gold, silver, bronze.
    const Rgb metals[] = {kGold, rgb(200, 206, 214), rgb(206, 128, 66)};
    for (int rank = 1; rank <= 3; ++rank) {
        const Rgb metal = metals[rank - 1];
        // As high as a leaderboard row (40 points), whose rows stand 42 points apart.
        sheet.draw("ic-rank-" + std::to_string(rank), 36, 40, [metal, rank](cairo_t* cr, double w, double h) {
            drawMedal(cr, w / 2, h / 2, w * 1.1, metal, rank);
        });
    }
}

void drawSpinnerAndVersus(SpriteSheet& sheet) {
    sheet.draw("ic-processing", 100, 100, [](cairo_t* cr, double w, double h) {
        // Twelve beads fading round the circle; the game turns the whole picture.
        for (int i = 0; i < 12; ++i) {
            // Twelve equal steps close the circle, so the angle divides by 12. Size and strength
            // divide by 11 instead, so that the last bead reaches the full value: bead 0 has
            // radius 4, a quarter of the opacity and no visible ink, bead 11 radius 8.95 and full
            // opacity.
            const double a = 2 * kPi * i / 12;
            const double x = w / 2 + std::cos(a) * 36, y = h / 2 + std::sin(a) * 36;
            ellipse(cr, x, y, 4 + i * 0.45, 4 + i * 0.45);
            fillKeep(cr, withAlpha(mix(kAmberDark, kGoldLight, i / 11.0), 0.25 + 0.75 * i / 11.0));
            strokeWith(cr, withAlpha(kInk, 0.5 * i / 11.0), 1.5);
        }
    });
    sheet.draw("ic-vs", 200, 200, [](cairo_t* cr, double w, double h) {
        // A round shield split red (left seat) and blue (right seat), "VS" across it.
        for (bool left : {true, false}) {
            cairo_new_path(cr);
            // The left half runs from the bottom through the left to the top, the right half from
            // the top through the right to the bottom. Closing each path adds the straight edge
            // down the middle where the colours meet.
            cairo_arc(cr, w / 2, h / 2, w / 2 - 6, left ? kPi * 0.5 : -kPi * 0.5,
                      left ? kPi * 1.5 : kPi * 0.5);
            cairo_close_path(cr);
            const Rgb side = left ? kRed : kBlue;
            setLinear(cr, 0, 0, 0, h, {{0, shade(side, 0.3)}, {1, shade(side, -0.35)}});
            cairo_fill(cr);
        }
        ellipse(cr, w / 2, h / 2, w / 2 - 6, h / 2 - 6);
        strokeWith(cr, kInk, 6);
        ellipse(cr, w / 2, h / 2, w / 2 - 14, h / 2 - 14);
        strokeWith(cr, kGold, 5);
        drawText(cr, "VS", 84, w / 2, h / 2, kGoldLight, kInk, 5);
    });
    // Two rings of dashes turning in opposite senses around "finding"; nested, red outside.
    for (bool red : {true, false}) {
        // The sizes make the rings nest without touching: the red path has radius 116 and ink from
        // 109 to 123, the blue one radius 94 and ink from 87 to 101, which leaves a gap of 8.
        const int size = red ? 250 : 206;
        sheet.draw(red ? "red-circle" : "blue-circle", size, size, [red](cairo_t* cr, double w, double h) {
            const Rgb colour = red ? kRed : kBlue;
            const int dashes = red ? 14 : 11;
            for (int i = 0; i < dashes; ++i) {
                // A dash fills 0.62 of its step and the rest stays open. With 14 dashes a step is
                // about 25.7 degrees and the dash about 16.
                const double a0 = 2 * kPi * i / dashes, a1 = a0 + 2 * kPi / dashes * 0.62;
                cairo_new_path(cr);
                cairo_arc(cr, w / 2, h / 2, w / 2 - 9, a0, a1);
                strokeWith(cr, kInk, 14);
                cairo_arc(cr, w / 2, h / 2, w / 2 - 9, a0, a1);
                // i % 3 cycles through three shades, so the turning can be seen and the dashes do
                // not all look alike.
                strokeWith(cr, mix(colour, kWhite, 0.15 * (i % 3)), 8);
            }
        });
    }
}

void drawFirefly(SpriteSheet& sheet) {
    // The last gradient stop is fully transparent and lies on the ellipse's edge, so the glow
    // fades out before the picture's border and shows no hard rim. The bright core ends at 0.2 of
    // the radius, about 3 of 16.
    sheet.draw("fly", 32, 32, [](cairo_t* cr, double w, double h) {
        ellipse(cr, w / 2, h / 2, w / 2, h / 2);
        setRadial(cr, w / 2, h / 2, 0, w / 2,
                  {{0, rgb(255, 255, 220)},
                   {0.2, rgb(250, 240, 120, 0.95)},
                   {0.55, rgb(200, 230, 80, 0.35)},
                   {1, rgb(160, 220, 60, 0.0)}});
        cairo_fill(cr);
    });
}

} // namespace

// The sheet chosen here decides which picture set a sprite lands in: prizes and emotions go to the
// match sheet, shop items, marks, spinner, versus emblem and firefly to the interface sheet, and
// the bubbles are split between the two.
void drawIcons(Sheets& sheets) {
    drawShopItems(sheets.interface);
    drawPrizes(sheets.match);
    drawEmotions(sheets.match);
    drawBubbles(sheets.match, sheets.interface);
    drawMarks(sheets.interface);
    drawSpinnerAndVersus(sheets.interface);
    drawFirefly(sheets.interface);
}

} // namespace gfx
