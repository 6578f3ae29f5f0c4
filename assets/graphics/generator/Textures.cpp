// The loose textures: the three full-screen backgrounds (JPEG), the overlay boards of the room,
// the leaderboard, the toast and the broadcast banner and the chat field (PNG, with alpha), and
// the loading screen's logo (JPEG, on the loading screen's white).
#include "Artwork.h"
#include "Ground.h"
#include "ImageFiles.h"
#include "Logo.h"
#include "Motifs.h"
#include "Palette.h"
#include "Ui.h"

#include <cmath>
#include <functional>

namespace gfx {

using namespace palette;

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 768; // design points

using Scene = std::function<void(cairo_t* cr, double w, double h)>;

Image paint(int w, int h, const Scene& scene) {
    Image image(w, h);
    {
        Pen pen(image);
        scene(pen, w, h);
    }
    return image;
}

// Dark cave rock: overlapping lumps in warm browns over a deep ground.
void rockWall(cairo_t* cr, double w, double h, int seed) {
    Random random(seed);
    cairo_rectangle(cr, 0, 0, w, h);
    setLinear(cr, 0, 0, 0, h, {{0, rgb(58, 34, 24)}, {1, rgb(34, 20, 16)}});
    cairo_fill(cr);
    for (int i = 0; i < 260; ++i) {
        const double x = random.unit() * w, y = random.unit() * h, r = random.range(18, 70);
        blob(cr, x, y, r, r * random.range(0.6, 0.9), 8, 0.3, random);
        const Rgb tone = mix(rgb(92, 58, 38), rgb(46, 28, 22), random.unit());
        setRadialFocus(cr, x - r * 0.3, y - r * 0.4, x, y, r,
                       {{0, shade(tone, 0.18)}, {1, shade(tone, -0.25)}});
        cairo_fill(cr);
    }
    for (int i = 0; i < 90; ++i) {
        const double x = random.unit() * w, y = random.unit() * h, size = random.range(4, 10);
        drawSparkle(cr, x, y, size, withAlpha(kGoldLight, 0.8));
    }
}

void warmGlow(cairo_t* cr, double cx, double cy, double radius, double strength) {
    cairo_save(cr);
    cairo_arc(cr, cx, cy, radius, 0, 7);
    setRadial(cr, cx, cy, 0, radius, {{0, rgb(255, 190, 90, strength)}, {1, rgb(255, 140, 40, 0.0)}});
    cairo_fill(cr);
    cairo_restore(cr);
}

void lantern(cairo_t* cr, double x, double y) {
    warmGlow(cr, x, y + 24, 150, 0.45);
    cairo_move_to(cr, x, y - 30);
    cairo_line_to(cr, x, y);
    strokeWith(cr, kInk, 3);
    roundRect(cr, x - 14, y, 28, 40, 6);
    setRadial(cr, x, y + 20, 2, 20, {{0, rgb(255, 250, 200)}, {1, kAmber}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 3);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, y + 40);
    strokeWith(cr, withAlpha(kInk, 0.7), 2);
    roundRect(cr, x - 18, y - 4, 36, 8, 3);
    fillWith(cr, rgb(60, 60, 66));
}

void beam(cairo_t* cr, double x, double y, double w, double h) {
    cairo_rectangle(cr, x, y, w, h);
    const bool upright = h > w;
    setLinear(cr, x, y, upright ? x + w : x, upright ? y : y + h,
              {{0, kWoodDark}, {0.35, kWoodLight}, {0.7, kWood}, {1, kWoodDark}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 3);
}

void menuScene(cairo_t* cr, double w, double h) {
    rockWall(cr, w, h, 0xB61);
    warmGlow(cr, w / 2, h * 0.42, 560, 0.55);
    // The mine entrance the title hangs in front of, with rails running into it.
    cairo_rectangle(cr, 360, 70, 560, h - 70);
    setLinear(cr, 0, 70, 0, h, {{0, rgb(12, 8, 6)}, {1, rgb(40, 24, 16)}});
    cairo_fill(cr);
    beam(cr, 330, 60, 44, h - 60);
    beam(cr, 906, 60, 44, h - 60);
    beam(cr, 300, 40, 680, 46);
    for (double x : {330.0, 906.0}) {
        polygon(cr, {x, 86, x - 40, 86, x, 140});
        fillKeep(cr, kWood);
        strokeWith(cr, kInk, 2);
    }
    for (int i = 0; i < 9; ++i) {
        const double t = i / 8.0, y = h - 10 - 300 * (1 - std::pow(1 - t, 2)) * 0.9;
        const double half = 230 - 150 * t;
        cairo_rectangle(cr, w / 2 - half - 20, y, 2 * half + 40, 10 - 5 * t);
        fillWith(cr, shade(kWood, -0.2 - 0.4 * t));
    }
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, w / 2 + side * 200, h);
        cairo_line_to(cr, w / 2 + side * 70, h - 290);
        strokeWith(cr, rgb(150, 150, 160), 7);
    }
    lantern(cr, 300, 100);
    lantern(cr, 980, 100);
    // A cart of ore at the left, where the side buttons stand in front of rock.
    roundRect(cr, 150, h - 150, 150, 80, 8);
    setLinear(cr, 0, h - 150, 0, h - 70, {{0, rgb(120, 120, 130)}, {1, rgb(60, 60, 70)}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 3);
    Random random(77);
    for (int i = 0; i < 9; ++i) {
        blob(cr, 170 + i * 14, h - 156 + (i % 2) * 6, 16, 12, 7, 0.25, random);
        setRadialFocus(cr, 164 + i * 14, h - 162, 170 + i * 14, h - 156, 18,
                       {{0, kGoldLight}, {1, kGoldDark}});
        cairo_fill(cr);
    }
    for (double x : {180.0, 270.0}) {
        ellipse(cr, x, h - 66, 16, 16);
        fillKeep(cr, rgb(50, 50, 56));
        strokeWith(cr, kInk, 3);
    }
}

void roomScene(cairo_t* cr, double w, double h) {
    // Stone-block walls of an underground hall with a plank floor.
    Random random(0x900);
    cairo_rectangle(cr, 0, 0, w, h);
    fillWith(cr, rgb(44, 30, 26));
    const double floorY = h * 0.68;
    for (int row = 0; row * 64 < floorY; ++row) {
        for (int col = -1; col * 128 < w + 128; ++col) {
            const double x = col * 128 + (row % 2) * 64, y = row * 64;
            roundRect(cr, x + 3, y + 3, 122, 58, 8);
            const Rgb tone = mix(rgb(112, 84, 70), rgb(82, 60, 52), random.unit());
            setLinear(cr, 0, y, 0, y + 64, {{0, shade(tone, 0.15)}, {1, shade(tone, -0.2)}});
            cairo_fill(cr);
        }
    }
    warmGlow(cr, w / 2, h * 0.45, 620, 0.5);
    cairo_rectangle(cr, 0, floorY, w, h - floorY);
    setLinear(cr, 0, floorY, 0, h, {{0, rgb(150, 96, 52)}, {1, rgb(90, 54, 30)}});
    cairo_fill(cr);
    for (int i = 0; i < 8; ++i) {
        const double y = floorY + i * (h - floorY) / 8;
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
        strokeWith(cr, withAlpha(kInk, 0.45), 2);
    }
    cairo_rectangle(cr, 0, floorY - 8, w, 10);
    fillWith(cr, kWoodDark);
    for (double x : {90.0, 640.0 - 20, 1170.0}) {
        beam(cr, x, 0, 40, floorY);
    }
    beam(cr, 0, 0, w, 34);
    // Beside the pillars, clear of the seats' names (up to ten letters) that stand over the cards.
    lantern(cr, 175, 70);
    lantern(cr, 1105, 70);
}

void gameScene(cairo_t* cr, double w, double h) {
    drawGround(cr, w, h, defaultGround());
}

// The hanging sign of the room screen: the "online" caption sits at its middle, the count under it.
void roomBoard(cairo_t* cr, double w, double h) {
    for (double x : {70.0, w - 70}) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, 40);
        strokeWith(cr, rgb(90, 90, 96), 5);
    }
    drawWoodBoard(cr, 4, 34, w - 8, h - 38, 24, 61);
    drawInset(cr, 24, 56, w - 48, h - 80, 16, kSlate);
    // A small globe left of the caption.
    const double gx = w / 2 - 30, gy = h - 88;
    ellipse(cr, gx, gy, 16, 16);
    setRadialFocus(cr, gx - 5, gy - 5, gx, gy, 17, {{0, rgb(140, 210, 255)}, {1, kBlueDark}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 2);
    ellipse(cr, gx, gy, 7, 16);
    cairo_move_to(cr, gx - 16, gy);
    cairo_line_to(cr, gx + 16, gy);
    strokeWith(cr, withAlpha(kWhite, 0.6), 1.5);
}

void leaderboard(cairo_t* cr, double w, double h) {
    drawWoodBoard(cr, 0, 0, w, h, 36, 71);
    drawParchment(cr, 22, 112, w - 44, h - 134, 20, 71);
    drawInset(cr, 120, 14, w - 240, 92, 20, rgb(120, 34, 26));
    drawMedal(cr, 72, 58, 64, kGold, 1);
    drawMedal(cr, w - 72, 58, 64, kGold, 1);
    // The player's own row band (its row lies 500 to 540 points above the bottom), and a rule under
    // it, above the list (66 to 464).
    roundRect(cr, 40, h - 544, w - 80, 48, 12);
    fillWith(cr, withAlpha(kAmber, 0.35));
    cairo_move_to(cr, 50, h - 480);
    cairo_line_to(cr, w - 50, h - 480);
    strokeWith(cr, withAlpha(kAmberDark, 0.6), 2.5);
}

void toast(cairo_t* cr, double w, double h) {
    roundRect(cr, 2, 2, w - 4, h - 4, h / 2 - 2);
    setLinear(cr, 0, 0, 0, h, {{0, rgb(70, 40, 28, 0.94)}, {1, rgb(36, 20, 16, 0.94)}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kGold, 3);
    roundRect(cr, 8, 8, w - 16, h - 16, h / 2 - 8);
    strokeWith(cr, withAlpha(kGoldLight, 0.35), 1.5);
}

// The news banner: 84 pixels at each end are decoration, the text scrolls between them.
void broadcast(cairo_t* cr, double w, double h) {
    roundRect(cr, 2, 2, w - 4, h - 4, 14);
    setLinear(cr, 0, 0, 0, h, {{0, rgb(150, 40, 30, 0.95)}, {1, rgb(90, 20, 18, 0.95)}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kGold, 3);
    drawInset(cr, 84, 8, w - 168, h - 16, 8, withAlpha(rgb(40, 14, 12), 0.8));
    // A horn at the left end, a star at the right one.
    polygon(cr, {22, h / 2 - 8, 40, h / 2 - 8, 66, h / 2 - 20, 66, h / 2 + 20, 40, h / 2 + 8, 22, h / 2 + 8});
    fillGlyph(cr, kGoldLight);
    star(cr, w - 42, h / 2, 20, 8, 5, 0);
    fillGlyph(cr, kGoldLight);
}

void chatField(cairo_t* cr, double w, double h) {
    roundRect(cr, 2, 2, w - 4, h - 4, 18);
    setLinear(cr, 0, 0, 0, h, {{0, rgb(220, 208, 186)}, {0.3, kCream}, {1, kParchment}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kWoodDark, 4);
}

void loadingLogo(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    fillWith(cr, kWhite);
    drawLogo(cr, w, h * 0.82); // the game writes "Loading..." below it, in the player's language
}

} // namespace

void writeTextures(const std::filesystem::path& assets) {
    const std::filesystem::path textures = assets / "drawable" / "textures";
    writeJpeg(paint(kScreenWidth, kScreenHeight, menuScene), textures / "bg-menu.jpg");
    writeJpeg(paint(kScreenWidth, kScreenHeight, roomScene), textures / "bg-room.jpg");
    writeJpeg(paint(kScreenWidth, kScreenHeight, gameScene), textures / "bg-game.jpg");
    writePng(paint(440, 215, roomBoard), textures / "tx-room.png");
    // Tall enough for the title banner above the own row.
    writePng(paint(1080, 700, leaderboard), textures / "tx-leaderboard.png");
    writePng(paint(720, 96, toast), textures / "tx-toast.png");
    writePng(paint(900, 64, broadcast), textures / "tx-broadcast.png");
    writePng(paint(1040, 80, chatField), textures / "field-chat.png");
    writeJpeg(paint(640, 320, loadingLogo), assets / "drawable" / "loading" / "logo.jpg");
}

} // namespace gfx
