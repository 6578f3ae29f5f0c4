/*
 * Keeps the loop's view of an account ahead of the disk. A save puts the record in `unsaved_` and
 * hands a copy to the writer; the completion calls `saved`, which drops the entry once nothing
 * about it is pending. Record reads look in that map before the read-only connection, and purchase
 * ids credited in memory wait there for a commit. The map has no lock, so calls and completions
 * must run on one thread.
 */
#include "server/store/GameStore.h"

namespace server {

GameStore::GameStore(const std::filesystem::path& file, StoreWriter::Post post)
    : writer_(file, std::move(post)), reader_(file, StoreAccess::ReadOnly) {}

std::optional<std::string> GameStore::accountOfToken(const std::string& token, Store::Clock::time_point now) {
    return reader_.accountOfToken(token, now);
}

std::optional<PlayerRecord> GameStore::loadRecord(const std::string& name) {
    const auto found = unsaved_.find(nameKey(name));
    if (found != unsaved_.end()) return found->second.record;
    return reader_.loadRecord(name);
}

int GameStore::creditPurchases(PlayerRecord& record) {
    const auto purchases = reader_.confirmedPurchases(record.name);
    if (purchases.empty()) return 0;
    Unsaved& unsaved = unsaved_.try_emplace(nameKey(record.name)).first->second;
    int coins = 0;
    // The reader goes on listing a purchase as confirmed until its credit commits, so the set
    // insert decides whether its coins count: with A (100) already in the set and B (50) new, 50
    // is added.
    for (const ConfirmedPurchase& purchase : purchases)
        if (unsaved.credited.insert(purchase.id).second) coins += purchase.coins;
    if (coins == 0) return 0;
    record.coin += coins;
    unsaved.record = record;
    return coins;
}

void GameStore::save(std::vector<PlayerRecord> records, Done done) {
    StoreWrite change;
    std::vector<std::string> keys;
    for (const PlayerRecord& record : records) {
        keys.push_back(nameKey(record.name));
        auto& unsaved = unsaved_.try_emplace(keys.back()).first->second;
        unsaved.record = record;
        ++unsaved.queued;
        change.credited.insert(change.credited.end(), unsaved.credited.begin(), unsaved.credited.end());
    }
    // Copied before the change is moved away: the completion may erase only the ids this save
    // carried, as a later credit can have added more.
    std::vector<std::string> credited = change.credited;
    change.records = std::move(records);
    writer_.submit(std::move(change), [this, keys = std::move(keys), credited = std::move(credited),
                                       done = std::move(done)](bool committed) {
        saved(keys, credited, committed);
        if (done) done(committed);
    });
}

void GameStore::saved(const std::vector<std::string>& keys, const std::vector<std::string>& credited,
                      bool committed) {
    for (const std::string& key : keys) {
        const auto found = unsaved_.find(key);
        if (found == unsaved_.end()) continue;
        Unsaved& unsaved = found->second;
        --unsaved.queued;
        unsaved.lastFailed = !committed;
        if (committed)
            for (const std::string& id : credited) unsaved.credited.erase(id);
        // With two saves queued, the first commit leaves `queued` at 1 and the entry stays,
        // because its record is the later one.
        if (unsaved.queued == 0 && !unsaved.lastFailed && unsaved.credited.empty()) unsaved_.erase(found);
    }
}

void GameStore::addSession(StoreWrite::Account account, StoreWrite::Token token, Done done) {
    StoreWrite change;
    change.account = std::move(account);
    change.token = std::move(token);
    writer_.submit(std::move(change), std::move(done));
}

void GameStore::afterSaves(const std::string& name, std::function<void()> then) {
    const auto found = unsaved_.find(nameKey(name));
    // After a failed save an entry can remain with `queued` at 0; there is nothing to wait for
    // then.
    if (found == unsaved_.end() || found->second.queued == 0) return then();
    afterWrites(std::move(then));
}

void GameStore::afterWrites(std::function<void()> then) {
    // The empty change only marks a place in the queue, and `then` runs whatever the commit's
    // result.
    writer_.submit({}, [then = std::move(then)](bool) { then(); });
}

} // namespace server
