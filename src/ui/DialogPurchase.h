#pragma once
// The coin packs dialog (type 7): a "Coins" title and four pack cards on a table, each under an
// invisible button that chooses it, and a close button at the table's corner. Before any offer has
// come (fewer than four packs known) four "???" cards stand in, and choosing one still chooses its
// number. A touch outside the table closes it too. The cards' titles (which carry the price) share one
// size, and so do their amounts: the largest at which the longest fits.
//
// Not here: what choosing does (the purchase request: the dialog manager's builder) or where the offer
// comes from (the game server's coin-pack event fills the main scene's list).
// Main thread only.

#include "common/game/CoinPacks.h"
#include "core/Records.h"
#include "ui/Dialog.h"

#include <functional>
#include <vector>

// One coin pack card: its title at the top, its amount ("X 500") lower down.
class PurchasePack : public engine::Sprite {
public:
    static constexpr const char* kFrame = "purchase-holder";
    static engine::RefPtr<PurchasePack> create(const std::string& title, const std::string& amount);

    engine::Label* titleLabel = nullptr;  // child
    engine::Label* amountLabel = nullptr; // child

    // The scales at which the title fits the card's band and the amount its width (1: as made).
    float titleFit() const;
    float amountFit() const;
    void scaleTexts(float titleScale, float amountScale);

protected:
    ~PurchasePack() override = default;

private:
    void initialize(const std::string& title, const std::string& amount);
};

// The four coin packs on offer.
class DialogPurchase : public Dialog {
public:
    static constexpr const char* kUnknown = "???"; // title and amount before any offer

    // The first four packs of `packs`, or four unknown ones when it holds fewer.
    static engine::RefPtr<DialogPurchase> create(const std::vector<MPurchase>& packs);
    // Called with the chosen pack's number, 1 to 4.
    void purchase(std::function<void(int pack)> action) { purchaseAction = std::move(action); }
    // Run by the close button.
    void close(const DialogAction& action) { closeAction = action; }

    const std::vector<PurchasePack*>& getPacks() const { return packs; }
    engine::MenuItemImage* getCloseButton() const { return closeButton; }

protected:
    ~DialogPurchase() override = default;

private:
    void initialize(const std::vector<MPurchase>& offer);
    void addPack(int index, const MPurchase& pack);
    void fitTexts();

    std::function<void(int pack)> purchaseAction;
    DialogAction closeAction;
    DialogAction choose[kCoinPackCount];  // each calls purchaseAction with its number
    std::vector<PurchasePack*> packs; // children
    engine::MenuItemImage* closeButton = nullptr; // in the menu
};
