#pragma once
// MinerInfo: the panel at the top of a match with one player's name and score. It keeps its own copy
// of the player's record and shows it; it never reads the session records itself.
// Main thread only.

#include "core/Records.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

// One player's name and score panel.
class MinerInfo : public engine::Sprite {
public:
    static constexpr std::size_t kLongNameBytes = 8; // names this long or longer are drawn smaller
    static constexpr float kLongNameScale = 0.8f;

    static engine::RefPtr<MinerInfo> create();

    // Copies the whole record, then shows it.
    void pushData(const MPlayer& player);
    void updateScore(int value);
    MPlayer getData() const { return player_; }
    // Shows the record's name and score.
    void show();
    // 0: the left panel picture, 1: the right one; other values change nothing.
    void setPos(int side);

    engine::Label& getNameLabel() const { return *name_; }
    engine::Label& getScoreLabel() const { return *score_; }

    MinerInfo() = default;

protected:
    ~MinerInfo() override = default;

private:
    void initialize();

    MPlayer player_;
    engine::RefPtr<engine::Label> score_;
    engine::RefPtr<engine::Label> name_;
};
