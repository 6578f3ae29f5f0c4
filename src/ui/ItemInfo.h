#pragma once
// ItemInfo: the card under a shop item — its title, its description and a price tag — with two looks:
// on sale (the tag shows the price) and owned (a lit frame, no tag). Both shops use it; it knows
// nothing of prices or records, the screen tells it what to show. Main thread only.

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

#include <string>

// One shop item's card.
class ItemInfo : public engine::Sprite {
public:
    // `title` and `content` are the texts shown, already localised. The card's anchor is its bottom
    // centre.
    static engine::RefPtr<ItemInfo> create(const std::string& title, const std::string& content);

    // true: the owned look; false: the on-sale look with the price tag.
    void setStatus(bool selected);
    bool getStatus() const { return selected_; }
    // The price shown on the tag, in coins.
    void setCost(int cost);

    engine::Sprite& getPriceTag() const { return *priceTag; }

    ItemInfo() = default;

protected:
    ~ItemInfo() override = default;

private:
    void initialize(const std::string& title, const std::string& content);

    // Children: the card keeps them; these references only name them.
    engine::RefPtr<engine::Sprite> priceTag;
    engine::RefPtr<engine::Label> titleLabel;
    engine::RefPtr<engine::Label> contentLabel;
    engine::RefPtr<engine::Label> priceLabel; // on priceTag
    bool selected_ = false;
};
