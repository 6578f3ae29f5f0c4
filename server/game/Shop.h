#pragma once
// Shop: a room step — the item shop (104) and the coin store's credits (105) of a seated player. A
// change is queued to the store and its answer goes out once committed (an error event when not); an
// answer that reports nothing new waits behind the player's saves, so a player's answers keep their
// order. Coins are the record's (the client shows a tenth of them, see clientCoins).
//
// Game loop thread only.

#include "server/game/Outbox.h"
#include "server/game/Protocol.h"
#include "server/store/GameStore.h"

#include <cstdint>
#include <string>

namespace server {

// The item prices of the shop, in coins.
struct Prices {
    int bomb = 50;
    int clover = 200;
    int solution = 300;
    int strength = 250;
};

// The shop's and the coin store's answers to one player.
class Shop {
public:
    Shop(GameStore& store, Outbox& outbox, Prices prices) : store_(store), outbox_(outbox), prices_(prices) {}

    // Buys what the visit asks for when the record affords it; true when it did.
    bool visit(PlayerRecord& record, ConnectionId connection, const ShoppingDoneRequest& request);
    // Credits the player's confirmed coin purchases to the record; the coins credited.
    std::int64_t credit(PlayerRecord& record, ConnectionId connection);

    const Prices& prices() const { return prices_; }

private:
    StoreWriter::Done answerWhenSaved(ConnectionId connection, std::string frame);
    void answerAfterSaves(const PlayerRecord& record, ConnectionId connection, std::string frame);

    GameStore& store_;
    Outbox& outbox_;
    Prices prices_;
};

} // namespace server
