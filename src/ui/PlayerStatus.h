#pragma once
// PlayerStatus: one seat's card on the room screen. The own seat shows the monkey and the items the
// player holds for the next match; the competitor's seat shows the wolf and the competitor's wins.
// Both show the name and the readiness text, which is lit while the seat is ready.
//
// The card is the invisible "ic-player" frame: only its size places the children. It reads the
// session records (DataHolder) when it shows its items or wins. Main thread only.

#include "engine/scene/Label.h"
#include "engine/scene/SkeletonAnimation.h"
#include "engine/scene/Sprite.h"

#include <string>
#include <vector>

// A seat card of the room.
class PlayerStatus : public engine::Sprite {
public:
    // What the card shows: nothing yet, the own seat, or the competitor's.
    enum class RoomInfo { None = 0, Own = 1, Competitor = 2 };
    // Seat statuses as the server numbers them.
    static constexpr int kNoStatus = 0, kShopping = 1, kReady = 2, kPlaying = 3;
    // A name this many bytes long or longer is shown smaller.
    static constexpr std::size_t kLongNameBytes = 9;
    static constexpr float kLongNameScale = 0.8f;

    static engine::RefPtr<PlayerStatus> create(int seat);
    explicit PlayerStatus(int seat) : seat(seat) {}

    void setName(const std::string& text);
    bool isReady() const { return status == kReady; }
    int getStatus() const { return status; }
    void setStatus(int value);
    void showBubble(bool on);
    // Shows the figure of `info` and then its panel.
    void setSkin(RoomInfo info);
    RoomInfo getSkin() const { return skin; }
    // Own: the item icons from DataHolder::_player; competitor: the wins of DataHolder::_competitor.
    void showInfo(RoomInfo info);
    // The figure of the skin idles while the card is on screen and comes to rest when it leaves.
    void show();
    void hide();

    int getSeat() const { return seat; }
    engine::Node& getItemsPanel() const { return *itemsPanel; }
    engine::Node& getWinsPanel() const { return *winsPanel; }
    const std::vector<engine::RefPtr<engine::Sprite>>& getItemIcons() const { return itemIcons; }
    engine::Label& getWinsLabel() const { return *winsLabel; }
    engine::Label& getNameLabel() const { return *nameLabel; }
    engine::Label& getStatusLabel() const { return *statusLabel; }
    engine::Sprite& getBubble() const { return *bubble; }
    engine::SkeletonAnimation& getMonkey() const { return *monkey; }
    engine::SkeletonAnimation& getWolf() const { return *wolf; }

protected:
    ~PlayerStatus() override = default;

private:
    void initialize();
    void addWinsPanel();
    void addLabels();
    void addItemIcon(const char* frame);

    // Children: the card keeps them; these references only name them.
    engine::RefPtr<engine::Node> itemsPanel;
    engine::RefPtr<engine::Node> winsPanel;
    std::vector<engine::RefPtr<engine::Sprite>> itemIcons; // in display order; children of itemsPanel
    engine::RefPtr<engine::Label> winsLabel;
    engine::RefPtr<engine::SkeletonAnimation> monkey;
    engine::RefPtr<engine::SkeletonAnimation> wolf;
    engine::RefPtr<engine::Sprite> bubble;
    engine::RefPtr<engine::Label> nameLabel;
    engine::RefPtr<engine::Label> statusLabel;
    RoomInfo skin = RoomInfo::None;
    int status = kNoStatus;
    const int seat; // 0 or 1
};
