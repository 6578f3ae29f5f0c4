#pragma once
// The leaderboard dialog (type 11) and its rows: the player's own standing at the top, then the listed
// players in rank order, each row a TopLine with the rank (a medal for the first three), the name and
// the rounds won, drawn and lost, under a header naming those three columns. The list neither scrolls nor clips: ten rows reach below its
// nominal area, by design. A touch outside the panel closes it.
//
// Not here: asking for the leaderboard or reading the answer (MainScene::onTopPlayersHttp).
// Main thread only.

#include "core/Records.h"
#include "ui/Dialog.h"

#include <vector>

// One leaderboard row: a "line" frame for odd ranks, "line-f" for even ones.
class TopLine : public engine::Sprite {
public:
    static constexpr float kFontSize = 30; // points, the system face
    static constexpr int kCountColumns = 3; // won, drawn, lost

    static engine::RefPtr<TopLine> create(int rank, const std::string& name, int win, int draw, int lose);
    // Where the icon of count column 0 (won), 1 (drawn) or 2 (lost) stands in a row `rowWidth` wide.
    static float countIconX(int column, float rowWidth);

protected:
    ~TopLine() override = default;

private:
    void initialize(int rank, const std::string& name, int win, int draw, int lose);
    // A count beside its icon.
    void addCount(const char* iconFrame, float iconX, float gap, int count, engine::Color3B colour);
};

// The top players and the player's own row.
class DialogRank : public Dialog {
public:
    static constexpr const char* kBackground = "drawable/textures/tx-leaderboard.png";

    static engine::RefPtr<DialogRank> create(const MTop& me, const std::vector<MTop>& list);

    TopLine* getOwnRow() const { return ownRow; }
    // The rows of the list, in rank order (children of the list layer).
    const std::vector<TopLine*>& getRows() const { return rows; }
    // The words over the counts: won, drawn, lost.
    const std::vector<engine::Label*>& getColumnHeader() const { return columnHeader; }

protected:
    ~DialogRank() override = default;

private:
    void initialize(const MTop& me, const std::vector<MTop>& list);
    void addColumnHeader(const TopLine& row);

    TopLine* ownRow = nullptr; // child
    std::vector<TopLine*> rows;
    std::vector<engine::Label*> columnHeader; // children
};
