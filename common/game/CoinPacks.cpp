#include "common/game/CoinPacks.h"

const CoinPacks& coinPacks() {
    // The titles carry the price the store charges, on a line of their own under the name.
    static const CoinPacks packs{{{"Handful\n$0.99", 1000},
                                  {"Pouch\n$2.99", 3000},
                                  {"Chest\n$5.99", 7000},
                                  {"Vault\n$9.99", 15000}}};
    return packs;
}
