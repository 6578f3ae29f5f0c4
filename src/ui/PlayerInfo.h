#pragma once
// PlayerInfo: the shop's player card — a monkey figure, the player's name, wins, draws and losses,
// and the mark of the player's seat in a room. It shows the copy of the record it is given and never
// reads the session records itself. Both shops use it. Main thread only.

#include "core/Records.h"
#include "engine/scene/Label.h"
#include "engine/scene/SkeletonAnimation.h"
#include "engine/scene/Sprite.h"

// One player's record card in a shop.
class PlayerInfo : public engine::Sprite {
public:
    static engine::RefPtr<PlayerInfo> create(const MPlayer& player);

    // Shows the record's name and counters.
    void pushData(const MPlayer& player);
    // Seat 0 shows the round mark, any other seat the square one.
    void setPos(int seat);
    // The monkey idles while the card is on screen and settles when it leaves.
    void show();
    void hide();

    engine::Label& getNameLabel() const { return *nameLabel; }
    engine::Label& getWinsLabel() const { return *winsLabel; }
    engine::Label& getDrawsLabel() const { return *drawsLabel; }
    engine::Label& getLossesLabel() const { return *lossesLabel; }
    engine::Sprite& getSeatMark() const { return *seatMark; }
    engine::SkeletonAnimation& getMonkey() const { return *monkey; }

    PlayerInfo() = default;

protected:
    ~PlayerInfo() override = default;

private:
    void initialize(const MPlayer& player);
    void addCounters();
    // One column of the counter row: the mark, the word saying what it counts, and the count label
    // (returned) in `colour`.
    engine::RefPtr<engine::Label> addCounter(int column, const char* markFrame, const char* hintKey,
                                             engine::Color3B colour);

    // Children: the card keeps them; these references only name them.
    engine::RefPtr<engine::SkeletonAnimation> monkey;
    engine::RefPtr<engine::Label> nameLabel;
    engine::RefPtr<engine::Label> winsLabel;
    engine::RefPtr<engine::Label> drawsLabel;
    engine::RefPtr<engine::Label> lossesLabel;
    engine::RefPtr<engine::Sprite> seatMark;
};
