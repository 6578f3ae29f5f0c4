// The coin pack dialog as a player meets it: a title, four cards resting on the table with no empty
// half below them, a close button that closes it, each card's invisible button over that card, and
// the titles and amounts of the four cards each in one size however long the longest is.

#include "core/LanguageManager.h"
#include "engine/ui/MenuItemImage.h"
#include "scene/MainScene.h"
#include "tests/ui/DialogFixture.h"
#include "ui/DialogPurchase.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using testsupport::DialogFixture;

constexpr float kMostTableBelowCards = 60; // points of table below the cards, at most

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

class CoinPackDialogTest : public DialogFixture {
protected:
    DialogPurchase& open(std::vector<MPurchase> offer) {
        mainScene()._purchasePacks = std::move(offer);
        openDialog(7);
        auto* dialog = dynamic_cast<DialogPurchase*>(widget().getCurrentDialog());
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
};

// The reference server's offer (its titles carry the price on a second line), one with a long title
// and an amount far wider than the rest, and none at all.
const std::vector<std::vector<MPurchase>> kOffers = {
    {{"Handful\n$0.99", "X 1000"}, {"Pouch\n$2.99", "X 3000"}, {"Chest\n$5.99", "X 7000"}, {"Vault\n$9.99", "X 15000"}},
    {{"A", "X 1"}, {"Treasure of the deep mine\n$99.99", "X 2000000"}, {"B", "X 2"}, {"C", "X 3"}},
    {},
};

TEST_F(CoinPackDialogTest, CardsRestOnTheTableUnderATitleInOneSizeEach) {
    for (const auto& offer : kOffers) {
        DialogPurchase& dialog = open(offer);
        SCOPED_TRACE(dialog.getPacks().front()->titleLabel->getString());
        const engine::Rect table = dialog.getWorldBoundingBox();
        const engine::Rect title = dialog.titleLabel->getWorldBoundingBox();
        EXPECT_EQ(dialog.titleLabel->getString(), LanguageManager::getString("dg_purchase_title"));
        EXPECT_TRUE(inside(title, table));
        const PurchasePack& first = *dialog.getPacks().front();
        for (const PurchasePack* card : dialog.getPacks()) {
            const engine::Rect box = card->getWorldBoundingBox();
            EXPECT_TRUE(inside(box, table)) << "a card stands out of the table";
            EXPECT_LE(box.minY() - table.minY(), kMostTableBelowCards) << "the table runs on empty below the cards";
            EXPECT_GE(title.minY(), box.maxY()) << "the title runs into a card";
            EXPECT_TRUE(inside(card->titleLabel->getWorldBoundingBox(), box)) << card->titleLabel->getString();
            EXPECT_TRUE(inside(card->amountLabel->getWorldBoundingBox(), box)) << card->amountLabel->getString();
            EXPECT_FLOAT_EQ(card->titleLabel->getScale(), first.titleLabel->getScale());
            EXPECT_FLOAT_EQ(card->amountLabel->getScale(), first.amountLabel->getScale());
        }
        mainScene().closeAllWidgets();
        step(kGoneFrames);
    }
}

TEST_F(CoinPackDialogTest, EachCardIsChosenByATapOnItAndTheCloseButtonClosesIt) {
    DialogPurchase& dialog = open(kOffers.front());
    const engine::Rect close = dialog.getCloseButton()->getWorldBoundingBox();
    EXPECT_TRUE(inside(close, dialog.getWorldBoundingBox()));
    std::vector<int> chosen;
    dialog.purchase([&](int pack) { chosen.push_back(pack); });
    for (const PurchasePack* card : dialog.getPacks()) {
        const engine::Rect box = card->getWorldBoundingBox();
        EXPECT_FALSE(close.intersectsRect(box)) << "the close button covers a card";
        bool covered = false; // by an invisible button of exactly its size and place
        for (const auto& item : dialog.menu->getChildren()) {
            const engine::Rect button = item->getWorldBoundingBox();
            covered = covered || (std::abs(button.minX() - box.minX()) < 1 && std::abs(button.minY() - box.minY()) < 1 &&
                                  std::abs(button.maxX() - box.maxX()) < 1 && std::abs(button.maxY() - box.maxY()) < 1);
        }
        EXPECT_TRUE(covered);
        tapAt({box.midX(), box.midY()});
    }
    EXPECT_EQ(chosen, (std::vector<int>{1, 2, 3, 4}));

    tapAt({close.midX(), close.midY()});
    step(kGoneFrames);
    EXPECT_EQ(count(closedEvent(7)), 1);
    EXPECT_FALSE(mainScene().isShowDialog());
}

} // namespace
