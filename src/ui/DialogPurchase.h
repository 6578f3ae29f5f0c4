#pragma once
// The coin packs dialog (type 7): four pack cards on a table, each under an invisible button that
// chooses it. Before any offer has come (fewer than four packs known) four "???" cards stand in, and
// choosing one still chooses its number. A touch outside the table closes it.
//
// Not here: what choosing does (the purchase request: the dialog manager's builder) or where the offer
// comes from (the game server's coin-pack event fills the main scene's list).
// Main thread only.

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

protected:
    ~PurchasePack() override = default;

private:
    void initialize(const std::string& title, const std::string& amount);
};

// The four coin packs on offer.
class DialogPurchase : public Dialog {
public:
    static constexpr int kPackCount = 4;
    static constexpr const char* kUnknown = "???"; // title and amount before any offer

    // The first four packs of `packs`, or four unknown ones when it holds fewer.
    static engine::RefPtr<DialogPurchase> create(const std::vector<MPurchase>& packs);
    // Called with the chosen pack's number, 1 to 4.
    void purchase(std::function<void(int pack)> action) { purchaseAction = std::move(action); }

    const std::vector<PurchasePack*>& getPacks() const { return packs; }

protected:
    ~DialogPurchase() override = default;

private:
    void initialize(const std::vector<MPurchase>& offer);
    void addPack(int index, const MPurchase& pack);

    std::function<void(int pack)> purchaseAction;
    DialogAction choose[kPackCount];  // each calls purchaseAction with its number
    std::vector<PurchasePack*> packs; // children
};
