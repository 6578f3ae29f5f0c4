/*
 * Keeps a player's record current on the loop while commits and reads happen on other threads. A
 * login goes through readTokenOwner(), claimAccount(), readLogin() and loginRecord(), then
 * creditPurchases() and save(). The map unsaved_ ties these together: save() and creditPurchases()
 * fill it, loginRecord() prefers it to what was read, and saved() settles it as each commit
 * succeeds or fails.
 */
#include "server/store/GameStore.h"

#include "server/Log.h"

#include <atomic>

namespace server {

GameStore::GameStore(const StoreAddress& database, std::string server, StoreWriter::Post post,
                     std::function<void()> lost)
    : writer_(database, post, std::move(lost)), tokens_(database, post),
      reader_(openStore(database, StoreAccess::ReadOnly)), server_(std::move(server)),
      shared_(database.isPostgres()) {
    for (std::size_t i = 0; i < kAccountReaders; ++i) accounts_.push_back(std::make_unique<StoreReader>(database, post));
}

StoreReader& GameStore::readerOf(const std::string& name) {
    // Hashing the key keeps names with equal keys on one reader: with four readers, hash 10 goes
    // to reader 2.
    return *accounts_[std::hash<std::string>{}(nameKey(name)) % accounts_.size()];
}

void GameStore::readTokenOwner(std::string token, Read<TokenOwner> done) {
    // The time is taken when the read is asked, so a token that expires while the read is queued
    // still counts.
    tokens_.read<TokenOwner>(
        [token = std::move(token), now = Store::Clock::now()](Store& store) {
            return TokenOwner{store.accountOfToken(token, now)};
        },
        std::move(done));
}

void GameStore::claimAccount(const std::string& name, Read<ClaimRead> done) {
    if (!shared_) return done(ClaimRead{randomToken().substr(0, 24), {}});
    // A release queued before (a row given up that nobody here held) commits before the claim is made.
    afterWrites([this, name, done = std::move(done)] {
        readerOf(name).read<ClaimRead>(
            [name, server = server_, claim = randomToken().substr(0, 24)](Store& store) {
                // Taken when the job runs, unlike the token's time: the wait behind writes and
                // other reads must not eat into the lease.
                const auto now = Store::Clock::now();
                const SessionClaim result = store.claimSession(name, server, claim, now, now + kLease);
                return result.claimed ? ClaimRead{claim, {}} : ClaimRead{std::nullopt, result.owner};
            },
            done);
    });
}

// A credit committed while the read was on its way may have been read as still waiting: read again.
void GameStore::readLogin(const std::string& name, Read<LoginRead> done) {
    readerOf(name).read<LoginRead>(
        [name](Store& store) { return LoginRead{store.loadRecord(name), store.confirmedPurchases(name)}; },
        [this, name, done = std::move(done), credits = creditCommits_](std::optional<LoginRead> read) {
            // Credits committed for any account count: if creditCommits_ was 7 at the asking and
            // is 8 now, the result is dropped and read again. A failed read is handed on as it is.
            if (read && credits != creditCommits_) return readLogin(name, done);
            done(std::move(read));
        });
}

std::optional<PlayerRecord> GameStore::loginRecord(const LoginRead& read) const {
    if (!read.record) return std::nullopt;
    const auto found = unsaved_.find(nameKey(read.record->name));
    if (found != unsaved_.end()) return found->second.record;
    return read.record;
}

void GameStore::releaseAccount(const std::string& name, std::string claim) {
    if (!shared_) return;
    StoreWrite change;
    change.release = StoreWrite::Release{name, server_, std::move(claim)};
    writer_.submit(std::move(change), nullptr);
}

std::int64_t GameStore::creditPurchases(PlayerRecord& record) {
    return creditPurchases(record, reader_->confirmedPurchases(record.name));
}

std::int64_t GameStore::creditPurchases(PlayerRecord& record, const std::vector<ConfirmedPurchase>& purchases) {
    if (purchases.empty()) return 0;
    // An existing entry is kept, with the ids already credited and the saves still queued.
    Unsaved& unsaved = unsaved_.try_emplace(nameKey(record.name)).first->second;
    std::int64_t coins = 0;
    for (const ConfirmedPurchase& purchase : purchases) {
        if (unsaved.credited.count(purchase.id) > 0) continue;
        // Subtracting from the limit avoids overflowing a sum. With room for 100, purchases of 60,
        // 50 and 30 add 90: after 60 only 40 is left, so 50 waits and 30 still fits.
        if (purchase.coins < 0 || purchase.coins > kMaxCoins - record.coin - coins) {
            logLine(LogLevel::Info, "game.credit_waits",
                    "game: a purchase of " + std::to_string(purchase.coins) + " coins waits: " + record.name +
                        " would hold more than " + std::to_string(kMaxCoins),
                    {{"name", record.name}, {"coins", purchase.coins}});
            continue;
        }
        unsaved.credited.insert(purchase.id);
        coins += purchase.coins;
    }
    if (coins == 0) {
        // An entry just made here holds an empty record, which loginRecord() would hand out if it
        // stayed.
        if (unsaved.queued == 0 && !unsaved.resume && unsaved.credited.empty()) unsaved_.erase(nameKey(record.name));
        return 0;
    }
    record.coin += coins;
    // Stored before any save, so a login in between already sees the coins.
    unsaved.record = record;
    return coins;
}

void GameStore::save(std::vector<PlayerRecord> records, Done done) {
    StoreWrite change;
    std::vector<Queued> queued;
    for (const PlayerRecord& record : records) {
        const std::string key = nameKey(record.name);
        auto& unsaved = unsaved_.try_emplace(key).first->second;
        unsaved.record = record;
        ++unsaved.queued;
        // Passed on once: the first save after a rollback names the key to the writer, and later
        // ones need not.
        if (unsaved.resume) change.resumed.push_back(key);
        unsaved.resume = false;
        queued.push_back({key, unsaved.generation});
        // The ids stay in the entry too, since this save may fail or a later one commit first.
        change.credited.insert(change.credited.end(), unsaved.credited.begin(), unsaved.credited.end());
    }
    std::vector<std::string> credited = change.credited;
    change.records = std::move(records);
    writer_.submit(std::move(change), [this, queued = std::move(queued), credited = std::move(credited),
                                       done = std::move(done)](bool committed) {
        // The entry is settled, and a rollback announced, before the caller hears the outcome.
        saved(queued, credited, committed);
        if (done) done(committed);
    });
}

void GameStore::saved(const std::vector<Queued>& queued, const std::vector<std::string>& credited, bool committed) {
    if (committed && !credited.empty()) ++creditCommits_;
    for (const Queued& save : queued) {
        const auto found = unsaved_.find(save.key);
        if (found == unsaved_.end()) continue;
        Unsaved& unsaved = found->second;
        --unsaved.queued;
        if (committed) {
            // Erases only the ids this save carried; one credited after it was queued stays for
            // the next save.
            for (const std::string& id : credited) unsaved.credited.erase(id);
        } else if (save.generation == unsaved.generation) { // a stale save's record is rolled back already
            // Two saves queued at generation 0 both fail: the first rolls back and makes it 1, the
            // second no longer matches and leaves the record alone.
            rollBack(unsaved);
        }
        // A pending resume keeps the entry, or the next save could not tell the writer of the
        // rollback.
        if (unsaved.queued == 0 && !unsaved.resume && unsaved.credited.empty()) unsaved_.erase(found);
    }
}

// The file holds what was last committed of the record: the saves still queued were made before this
// point or are refused, so nothing after the rolled-back record is on its way.
void GameStore::rollBack(Unsaved& unsaved) {
    const auto committed = reader_->loadRecord(unsaved.record.name);
    if (!committed) return;
    ++unsaved.generation;
    unsaved.resume = true;
    unsaved.credited.clear();
    unsaved.record = *committed;
    logLine(LogLevel::Error, "game.record_rolled_back",
            "game: " + committed->name + "'s record goes back to the one last saved", {{"name", committed->name}});
    // Called last, so a listener that reads or saves the record finds the entry already rolled
    // back.
    if (rolledBack_) rolledBack_(*committed);
}

void GameStore::addSession(StoreWrite::Account account, StoreWrite::Token token, Done done) {
    StoreWrite change;
    change.account = std::move(account);
    change.token = std::move(token);
    writer_.submit(std::move(change), std::move(done));
}

void GameStore::endSession(std::string token) {
    StoreWrite change;
    change.endedToken = std::move(token);
    writer_.submit(std::move(change), nullptr);
}

void GameStore::afterSaves(const std::string& name, std::function<void()> then) {
    const auto found = unsaved_.find(nameKey(name));
    if (found == unsaved_.end() || found->second.queued == 0) return then();
    // Waits for every queued change, not just this account's.
    afterWrites(std::move(then));
}

void GameStore::afterWrites(std::function<void()> then) {
    // An empty change takes its place in the queue; its outcome is ignored.
    writer_.submit({}, [then = std::move(then)](bool) { then(); });
}

void GameStore::afterReads(std::function<void()> then) {
    // The last reader to reach its mark posts `then`: every reader has posted what came before by then.
    auto left = std::make_shared<std::atomic<std::size_t>>(accounts_.size() + 1);
    auto last = std::make_shared<std::function<void()>>(std::move(then));
    const auto mark = [left, last]() -> std::function<void()> {
        // fetch_sub returns the count before subtracting: with four account readers and the token
        // reader it gives 5 down to 1, and whoever gets 1 takes `then`. The others return an empty
        // function.
        if (left->fetch_sub(1) == 1) return std::move(*last);
        return {};
    };
    tokens_.afterQueued(mark);
    for (const auto& reader : accounts_) reader->afterQueued(mark);
}

} // namespace server
