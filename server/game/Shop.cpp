/*
 * Settles item purchases and coin credits against a player's in-memory record, then hands the
 * record to the store. Both paths change the record first and build the answer frame from it, so
 * the frame carries the balances after the change. A changed record is saved and its answer sent
 * from the save's callback; otherwise the answer is queued under the player's name.
 */
#include "server/game/Shop.h"

#include "server/Log.h"
#include "server/game/Protocol.h"
#include "server/ops/Metrics.h"

namespace server {

namespace {
constexpr std::string_view kNoMessage = "null";
} // namespace

bool Shop::visit(PlayerRecord& record, ConnectionId connection, const ShoppingDoneRequest& request) {
    // Work on a copy, so a visit that costs too much leaves the record untouched: all of it is
    // bought or nothing.
    PlayerRecord wanted = record;
    int cost = request.bombs * prices_.bomb;
    wanted.bomb += request.bombs;
    // Items already held stay held and cost nothing again.
    auto buy = [&cost](bool& held, bool asked, int price) {
        if (asked && !held) {
            cost += price;
            held = true;
        }
    };
    buy(wanted.strength, request.strength, prices_.strength);
    buy(wanted.solution, request.solution, prices_.solution);
    buy(wanted.clover, request.clover, prices_.clover);
    // With the default prices, 2 bombs and a strength not yet held cost 2 * 50 + 250 = 350: 350
    // coins suffice and leave 0, 349 buy nothing.
    const bool affordable = cost <= record.coin;
    if (affordable) {
        wanted.coin -= cost;
        record = wanted;
    }
    std::string answer = eventFrame(EventCode::ShoppingResult, {affordable, clientCoins(record.coin), record.bomb,
                                                                record.strength, record.solution, record.clover});
    if (affordable) {
        store_.save({record}, answerWhenSaved(connection, std::move(answer)));
    } else {
        answerAfterSaves(record, connection, std::move(answer));
    }
    return affordable;
}

std::int64_t Shop::credit(PlayerRecord& record, ConnectionId connection) {
    const std::int64_t credited = store_.creditPurchases(record);
    std::string answer =
        eventFrame(EventCode::PurchaseResult, {credited > 0, clientCoins(record.coin), std::string(kNoMessage)});
    if (credited == 0) {
        answerAfterSaves(record, connection, std::move(answer));
        return 0;
    }
    logLine(LogLevel::Info, "game.credited", "game: " + record.name + " credited " + std::to_string(credited),
            {{"name", record.name}, {"coins", credited}});
    metrics().purchase("credited");
    store_.save({record}, answerWhenSaved(connection, std::move(answer)));
    return credited;
}

StoreWriter::Done Shop::answerWhenSaved(ConnectionId connection, std::string frame) {
    // The callback owns its frame but only borrows this Shop, which must outlive every pending
    // save.
    return [this, connection, frame = std::move(frame)](bool committed) {
        outbox_.send(connection, committed ? frame : eventFrame(EventCode::SystemError));
    };
}

void Shop::answerAfterSaves(const PlayerRecord& record, ConnectionId connection, std::string frame) {
    store_.afterSaves(record.name, [this, connection, frame = std::move(frame)] { outbox_.send(connection, frame); });
}

} // namespace server
