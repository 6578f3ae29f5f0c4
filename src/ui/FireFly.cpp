#include "ui/FireFly.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/CatmullRom.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"

#include <array>
#include <cstdlib>
#include <span>

namespace {

constexpr int kFlightTag = 1;

// Spreads of the random draws, as counts of values (a draw "r50" answers 0 to 49).
constexpr int kScaleSteps = 10;    // scale in tenths
constexpr int kStartSpread = 50;   // how far left of the family's start x a flight begins
constexpr int kScreenHeight = 768; // design points
constexpr int kFamilyDraw = 100;
constexpr int kEndSpread = 50;
constexpr int kSecondsSpread = 10;

constexpr float kStartOffsetX = -50;  // the sprite's own place before the curve takes it
constexpr float kEndX = 1300;         // right of the screen
constexpr float kShortestFlight = 20; // seconds

// A run of `count` points, each drawn afresh in [x, x + xSpread) by [y, y + ySpread).
struct Cluster {
    int count;
    int x, xSpread;
    int y, ySpread;
};

// A family of paths: its first point (x drawn leftwards from startX), its runs of points, its end height.
struct Family {
    int startX;
    int startY, startYSpread;
    std::span<const Cluster> clusters;
    int endY;
};

constexpr std::array<Cluster, 6> kClustersA{{{3, 190, 50, 550, 50},
                                             {3, 300, 100, 400, 50},
                                             {3, 400, 50, 100, 100},
                                             {2, 650, 50, 100, 50},
                                             {2, 800, 100, 200, 50},
                                             {2, 900, 100, 400, 50}}};
constexpr std::array<Cluster, 3> kClustersB{
    {{5, 500, 50, 200, 100}, {6, 600, 100, 500, 50}, {5, 1000, 50, 400, 100}}};
constexpr std::array<Cluster, 6> kClustersC{{{3, 120, 50, 290, 50},
                                             {4, 370, 50, 480, 50},
                                             {4, 520, 50, 400, 100},
                                             {2, 700, 50, 200, 50},
                                             {1, 1130, 50, 200, 50},
                                             {2, 1200, 50, 400, 100}}};

constexpr Family kFamilyA{-50, 490, 100, kClustersA, 500};
constexpr Family kFamilyB{-40, 100, 50, kClustersB, 500};
constexpr Family kFamilyC{-60, 400, 50, kClustersC, 600};

// The family draw: 1-32 is A, 33-65 is C, everything else (0 and 66-99) is B.
FireFlyFlight::Family familyOf(int draw) {
    if (draw >= 1 && draw <= 32) return FireFlyFlight::Family::A;
    if (draw >= 33 && draw <= 65) return FireFlyFlight::Family::C;
    return FireFlyFlight::Family::B;
}

const Family& tableOf(FireFlyFlight::Family family) {
    switch (family) {
    case FireFlyFlight::Family::A:
        return kFamilyA;
    case FireFlyFlight::Family::C:
        return kFamilyC;
    case FireFlyFlight::Family::B:
        break;
    }
    return kFamilyB;
}

// x is drawn before y.
engine::Vec2 drawPoint(const FireFly::Draw& below, int x, int xSpread, int y, int ySpread) {
    const int dx = below(xSpread);
    const int dy = below(ySpread);
    return {static_cast<float>(x + dx), static_cast<float>(y + dy)};
}

int sharedRandomBelow(int n) {
    return std::rand() % n;
}

} // namespace

engine::RefPtr<FireFly> FireFly::create(engine::SpriteFrame* frame) {
    auto firefly = engine::make<FireFly>();
    firefly->setSpriteFrame(frame);
    firefly->blink();
    firefly->fly();
    return firefly;
}

FireFlyFlight FireFly::drawFlight(const Draw& below) {
    FireFlyFlight flight;
    flight.scale = static_cast<float>(below(kScaleSteps)) / kScaleSteps;
    const int offset = below(kStartSpread);
    const int height = below(kScreenHeight);
    flight.position = {kStartOffsetX - static_cast<float>(offset), static_cast<float>(height)};

    flight.family = familyOf(below(kFamilyDraw));
    const Family& family = tableOf(flight.family);
    flight.points.reserve(kPathCapacity);
    const int startLeft = below(kStartSpread);
    const int startUp = below(family.startYSpread);
    flight.points.push_back(
        {static_cast<float>(family.startX - startLeft), static_cast<float>(family.startY + startUp)});
    for (const Cluster& cluster : family.clusters)
        for (int i = 0; i < cluster.count; ++i)
            flight.points.push_back(drawPoint(below, cluster.x, cluster.xSpread, cluster.y, cluster.ySpread));
    flight.points.push_back({kEndX, static_cast<float>(family.endY + below(kEndSpread))});

    flight.seconds = kShortestFlight + static_cast<float>(below(kSecondsSpread));
    return flight;
}

void FireFly::fly() {
    FireFlyFlight flight = drawFlight(sharedRandomBelow);
    setScale(flight.scale);
    setPosition(flight.position);
    stopActionByTag(kFlightTag); // one flight at a time, whoever asks for the next
    auto move =
        engine::Sequence::create({engine::CatmullRomTo::create(flight.seconds, std::move(flight.points)),
                                  engine::CallFunc::create([this] { fly(); })});
    move->setTag(kFlightTag);
    runAction(move);
}

void FireFly::blink() {
    setOpacity(255);
    runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::FadeOut::create(kBlinkSeconds), engine::FadeIn::create(kBlinkSeconds)})));
}
