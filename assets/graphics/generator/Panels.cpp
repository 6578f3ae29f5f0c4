// Panels, cards and dialog frames. Their sizes follow where the game places labels on them: the
// title of the common dialog is written 20 points under its top edge in white, so the frame has a
// dark title band there; cards keep dark strips where the game writes light text and parchment
// where it writes dark text.
#include "Artwork.h"
#include "Logo.h"
#include "Motifs.h"
#include "Palette.h"
#include "Ui.h"

namespace gfx {

using namespace palette;

namespace {

void frameWithInset(cairo_t* cr, double w, double h, double radius, Rgb inset, int seed) {
    drawWoodBoard(cr, 0, 0, w, h, radius, seed);
    drawInset(cr, 10, 10, w - 20, h - 20, radius * 0.6, inset);
}

void drawMatchPanels(SpriteSheet& sheet) {
    // Player panels: score on top in yellow, name at the bottom in white.
    const Rgb insets[] = {rgb(96, 30, 24), rgb(26, 48, 96)};
    for (int i = 0; i < 2; ++i) {
        const Rgb inset = insets[i];
        sheet.draw("holder-info-" + std::to_string(i + 1), 240, 120,
                   [inset, i](cairo_t* cr, double w, double h) {
                       frameWithInset(cr, w, h, 20, inset, 11 + i);
                       cairo_move_to(cr, 26, h * 0.6);
                       cairo_line_to(cr, w - 26, h * 0.6);
                       strokeWith(cr, withAlpha(kGold, 0.5), 2);
                       drawGem(cr, 24, 24, 14, 12, i == 0 ? kRed : kBlue);
                       drawGem(cr, w - 24, 24, 14, 12, i == 0 ? kRed : kBlue);
                   });
    }
    // Room caption (red) over the clock (dark brown): parchment inside a wooden frame.
    // 150 points high: the caption's and the clock's labels, 25 points in from the top and the bottom,
    // are 39 and 59 points high.
    sheet.draw("holder-room", 260, 150, [](cairo_t* cr, double w, double h) {
        drawWoodBoard(cr, 0, 0, w, h, 22, 21);
        drawParchment(cr, 10, 10, w - 20, h - 20, 14, 21);
        // No rule between the caption and the clock: the two labels fill the panel's height.
        // An hourglass at the left of the clock.
        const double x = 30, y = h * 0.68;
        polygon(cr, {x - 10, y - 16, x + 10, y - 16, x, y, x + 10, y + 16, x - 10, y + 16, x, y});
        fillKeep(cr, withAlpha(kGold, 0.8));
        strokeWith(cr, kWoodDark, 2.5);
    });
}

void drawShopPanels(SpriteSheet& sheet) {
    sheet.draw("txt-shop", 380, 100, [](cairo_t* cr, double w, double h) {
        drawRibbon(cr, 0, 8, w, h - 30, 56, kDeepRed);
        cairo_rectangle(cr, 34, 12, w - 68, h - 38);
        strokeWith(cr, withAlpha(kGold, 0.7), 2.5);
    });
    sheet.draw("bomb-holder", 180, 64, [](cairo_t* cr, double w, double h) {
        drawInset(cr, 2, 6, w - 4, h - 12, (h - 12) / 2, kSlate);
        drawBomb(cr, 34, h / 2 + 2, 54, true);
    });
    sheet.draw("coin-holder", 200, 40, [](cairo_t* cr, double w, double h) {
        drawInset(cr, 14, 3, w - 16, h - 6, (h - 6) / 2, kSlate);
        drawCoin(cr, 32, h / 2, 38);
    });
    sheet.draw("item-table", 920, 560, [](cairo_t* cr, double w, double h) {
        drawWoodBoard(cr, 0, 0, w, h, 34, 31);
        drawInset(cr, 18, 18, w - 36, h - 36, 22, rgb(92, 52, 30));
        for (double x : {34.0, w - 34}) {
            for (double y : {34.0, h - 34}) {
                ellipse(cr, x, y, 7, 7);
                setRadialFocus(cr, x - 2, y - 2, x, y, 8, {{0, kGoldLight}, {1, kGoldDark}});
                cairo_fill(cr);
            }
        }
    });
    // Item card: dark header for the light title, parchment for the dark description, a round
    // bed where the item button rests, the price tag hanging on the bottom edge.
    for (bool selected : {false, true}) {
        sheet.draw(selected ? "item-holder-s" : "item-holder", 200, 360,
                   [selected](cairo_t* cr, double w, double h) {
                       const Rgb rim = selected ? kGold : kWood;
                       roundRect(cr, 2, 2, w - 4, h - 4, 20);
                       setLinear(cr, 0, 0, 0, h, {{0, shade(rim, 0.3)}, {1, shade(rim, -0.3)}});
                       cairo_fill_preserve(cr);
                       strokeWith(cr, kInk, 3);
                       drawInset(cr, 10, 10, w - 20, 70, 12, selected ? rgb(130, 34, 24) : rgb(62, 38, 30));
                       drawParchment(cr, 10, 86, w - 20, h - 96, 12, selected ? 5 : 4);
                       ellipse(cr, w / 2, h - 100, 66, 60);
                       setRadial(cr, w / 2, h - 100, 10, 66,
                                 {{0, withAlpha(selected ? kGoldLight : kCream, 0.9)},
                                  {1, withAlpha(kParchmentDark, 0.0)}});
                       cairo_fill(cr);
                       if (selected) {
                           drawSparkle(cr, 24, 96, 20, kGold);
                           drawSparkle(cr, w - 24, h - 26, 24, kGold);
                           roundRect(cr, 4, 4, w - 8, h - 8, 18);
                           strokeWith(cr, withAlpha(kGoldLight, 0.9), 3);
                       }
                   });
    }
    sheet.draw("item-holder-sub", 130, 56, [](cairo_t* cr, double w, double h) {
        polygon(cr, {2, 6, w - 16, 6, w - 2, h / 2, w - 16, h - 4, 2, h - 4});
        setLinear(cr, 0, 6, 0, h, {{0, rgb(176, 50, 36)}, {1, rgb(110, 24, 20)}});
        cairo_fill_preserve(cr);
        strokeWith(cr, kInk, 2.5);
        ellipse(cr, w - 18, h / 2, 4, 4);
        fillWith(cr, kInk);
        drawCoin(cr, 22, h / 2 + 1, 30);
    });
    sheet.draw("purchase-holder", 210, 300, [](cairo_t* cr, double w, double h) {
        roundRect(cr, 2, 2, w - 4, h - 4, 20);
        setLinear(cr, 0, 0, 0, h, {{0, kWoodLight}, {1, kWoodDark}});
        cairo_fill_preserve(cr);
        strokeWith(cr, kInk, 3);
        drawInset(cr, 10, 10, w - 20, 66, 12, rgb(130, 34, 24));
        drawInset(cr, 10, 82, w - 20, h - 92, 12, rgb(70, 40, 26));
        ellipse(cr, w / 2, 150, 70, 50);
        setRadial(cr, w / 2, 150, 0, 70, {{0, withAlpha(kGoldLight, 0.5)}, {1, withAlpha(kGold, 0.0)}});
        cairo_fill(cr);
        drawCoinPile(cr, w / 2, 150, 120, 5);
        drawCoin(cr, 44, h - 52, 54);
    });
    sheet.draw("ic-shop-bg", 280, 340, [](cairo_t* cr, double w, double h) {
        frameWithInset(cr, w, h, 24, rgb(54, 40, 52), 41);
        ellipse(cr, w / 2 + 40, h - 18, 92, 16);
        fillWith(cr, withAlpha(kInk, 0.55));
        ellipse(cr, w / 2 + 20, h * 0.55, 110, 140);
        setRadial(cr, w / 2 + 20, h * 0.55, 0, 140,
                  {{0, withAlpha(kAmber, 0.28)}, {1, withAlpha(kAmber, 0.0)}});
        cairo_fill(cr);
        // The rule under the counter row, above the figure's head (131 points from the top).
        cairo_move_to(cr, 24, 131);
        cairo_line_to(cr, w - 24, 131);
        strokeWith(cr, withAlpha(kGold, 0.5), 2);
    });
    sheet.draw("ic-shop-status", 220, 64, [](cairo_t* cr, double w, double h) {
        drawWoodBoard(cr, 0, 0, w, h, 14, 43);
        roundRect(cr, 30, 18, w - 60, h - 36, 6);
        setLinear(cr, 0, 18, 0, h - 18, {{0, kGoldLight}, {1, kGoldDark}});
        cairo_fill_preserve(cr);
        strokeWith(cr, kInk, 2);
    });
}

void drawRoomPanels(SpriteSheet& sheet) {
    // Only its size is used (the game draws it transparent); a stone step the figure stands on.
    sheet.draw("ic-player", 250, 230, [](cairo_t* cr, double w, double h) {
        ellipse(cr, w / 2, h - 16, w / 2 - 8, 14);
        setLinear(cr, 0, h - 30, 0, h, {{0, rgb(150, 140, 130)}, {1, rgb(70, 62, 58)}});
        cairo_fill_preserve(cr);
        strokeWith(cr, kInk, 2);
    });
}

void drawDialogPanels(SpriteSheet& sheet) {
    sheet.draw("dg-common", 780, 520, [](cairo_t* cr, double w, double h) {
        drawWoodBoard(cr, 0, 0, w, h, 34, 51);
        drawParchment(cr, 18, 18, w - 36, h - 36, 22, 51);
        drawInset(cr, 40, 16, w - 80, 96, 18, rgb(120, 34, 26));
        for (double x : {60.0, w - 60}) {
            drawGem(cr, x, 64, 20, 18, kGold);
        }
    });
    sheet.draw("field-login", 540, 84, [](cairo_t* cr, double w, double h) {
        drawInset(cr, 2, 2, w - 4, h - 4, 18, kSlate);
        // A pencil at the left, in front of the edit box.
        cairo_save(cr);
        cairo_translate(cr, 26, h / 2);
        cairo_rotate(cr, -0.8);
        roundRect(cr, -4, -16, 8, 26, 2);
        fillKeep(cr, kAmber);
        strokeWith(cr, kInk, 1.5);
        polygon(cr, {-4, 10, 4, 10, 0, 18});
        fillWith(cr, kParchment);
        cairo_restore(cr);
    });
    sheet.draw("finish-crown", 200, 130, [](cairo_t* cr, double w, double h) {
        drawCrown(cr, w / 2, h / 2 + 8, w * 0.8);
        drawSparkle(cr, w * 0.12, h * 0.2, 22, kWhite);
        drawSparkle(cr, w * 0.9, h * 0.3, 16, kWhite);
    });
    for (bool left : {true, false}) {
        sheet.draw(left ? "finish-left" : "finish-right", 150, 220, [left](cairo_t* cr, double w, double h) {
            cairo_save(cr);
            if (!left) {
                cairo_translate(cr, w, 0);
                cairo_scale(cr, -1, 1);
            }
            // A pennant hanging from a gold rod, swallow-tailed, leaning out from the dialog.
            cairo_translate(cr, w / 2, 14);
            cairo_rotate(cr, -0.12);
            roundRect(cr, -60, -8, 120, 14, 6);
            setLinear(cr, 0, -8, 0, 6, {{0, kGoldLight}, {1, kGoldDark}});
            cairo_fill_preserve(cr);
            strokeWith(cr, kInk, 2);
            polygon(cr, {-48, 4, 48, 4, 48, h - 40, 0, h - 80, -48, h - 40});
            setLinear(cr, -48, 0, 48, 0, {{0, kDeepRed}, {0.5, kRed}, {1, kDeepRed}});
            cairo_fill_preserve(cr);
            strokeWith(cr, kInk, 3);
            star(cr, 0, 60, 22, 9, 5, 0);
            fillKeep(cr, kGold);
            strokeWith(cr, kInk, 2);
            cairo_restore(cr);
        });
    }
    sheet.draw("finish-holder", 560, 84, [](cairo_t* cr, double w, double h) {
        roundRect(cr, 30, 8, w - 60, h - 16, (h - 16) / 2);
        setLinear(cr, 0, 8, 0, h - 8,
                  {{0, withAlpha(kGoldLight, 0.95)},
                   {0.5, withAlpha(kGold, 0.75)},
                   {1, withAlpha(kAmberDark, 0.85)}});
        cairo_fill_preserve(cr);
        strokeWith(cr, kInk, 2.5);
        for (double x : {24.0, w - 24}) {
            star(cr, x, h / 2, 22, 9, 5, 0);
            fillKeep(cr, kGold);
            strokeWith(cr, kInk, 2);
        }
    });
    // Leaderboard rows, alternating by rank.
    for (bool odd : {true, false}) {
        sheet.draw(odd ? "line" : "line-f", 969, 40, [odd](cairo_t* cr, double w, double h) {
            roundRect(cr, 1, 2, w - 2, h - 4, 10);
            fillKeep(cr, odd ? rgb(255, 244, 214) : rgb(240, 212, 160));
            strokeWith(cr, withAlpha(kAmberDark, 0.45), 1.5);
        });
    }
    sheet.draw("logo", 640, 260, drawLogo);
}

} // namespace

void drawPanels(Sheets& sheets) {
    drawMatchPanels(sheets.match);
    drawShopPanels(sheets.panels);
    drawRoomPanels(sheets.panels);
    drawDialogPanels(sheets.panels);
}

} // namespace gfx
