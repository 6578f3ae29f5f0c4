// The web API over real HTTP on loopback (cpp-httplib as the client), with a real store: discovery,
// the account rules of registration and login and their limits on tries, the leaderboard, purchases
// checked against the session token, and the store's signed reports of paid purchases.

#include "server/store/SqliteStore.h"
#include "server/web/WebApi.h"
#include "tests/server/StoreSigning.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

namespace {

// Runs a real web API on a free port over a SQLite file in a temporary folder. The helpers turn an
// answer into one string, a body or a status, so a test can compare it in one step. A test that
// needs other rules calls serve() again, and the accounts, tokens and purchases stay in the store.
class WebApiHttpTest : public ::testing::Test {
protected:
    static constexpr const char* kSecret = "a secret of the store and the server, 42 bytes";

    // The store has to exist before serve(), which hands it to the web API. The empty braces leave
    // the limits on tries at their defaults.
    void SetUp() override {
        store = std::make_unique<server::SqliteStore>(folder.path() / "oremarsh.db");
        serve({server::Payments::sandbox(), {}});
    }
    void TearDown() override { web->stop(); }

    // A web API with these rules in place of the one running, on the same store.
    void serve(server::WebApiRules rules) {
        // stop() takes effect only once the accept loop runs; a request answered shows that it does.
        if (web) {
            // Any answer will do here, whatever its status, since the check is on the request
            // having been answered.
            ASSERT_TRUE(client->Get("/v1/client/?command=9"));
            web->stop();
        }
        // The new API is built before the assignment destroys the old one, which has been stopped
        // by then.
        web = std::make_unique<server::WebApi>(*store, server::Discovery{"127.0.0.1", 4321, "hello", "", {"private-room", "resume"}, std::nullopt},
                                               std::move(rules));
        // Port 0 lets the system choose a free port, so test runs do not collide. The number can
        // differ after each call, which is why the client is made anew as well.
        port = web->start("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }

    // The answer body, or "status N" for any status but 200.
    std::string post(const char* path, const std::string& body, const std::string& signature = "",
                     const char* header = "signature") {
        httplib::Headers headers;
        // An empty signature sends no header at all, not an empty one, so leaving the argument out
        // tests an unsigned request.
        if (!signature.empty()) headers.emplace(header, signature);
        const auto result = client->Post(path, headers, body, "text/plain");
        // Without an answer there is no response to read. This text matches no expected answer, so
        // the comparison fails instead of crashing.
        if (!result) return "no answer";
        return result->status == 200 ? result->body : "status " + std::to_string(result->status);
    }
    std::string report(const std::string& body, const std::string& signature) {
        // The store signs in a header of its own, while a player's request carries the session
        // token in "signature".
        return post("/v1/store/paid", body, signature, "store-signature");
    }
    // Signs exactly the text that is sent, so a report refused through this helper is refused for
    // some reason other than its signature.
    std::string signedReport(const std::string& body) {
        return report(body, servertest::storeSignature(kSecret, body));
    }
    // A registered, logged-in account's token.
    std::string account(const std::string& name) {
        // Uses EXPECT because ASSERT cannot return from a function with a value. The call counts
        // as one registration from this address, which matters under a low limit.
        EXPECT_EQ(post("/v1/id/reg/", "{acc:" + name + ",pass:pw}"), R"({"code":1})");
        return tokenOf(name, "pw");
    }
    // A new purchase of the account's, by its id.
    std::string openPurchase(const std::string& name, const std::string& token) {
        rapidjson::Document opened;
        opened.Parse(post("/v1/purchase/reqs/", "{module:oremarsh,acc:" + name + "}", token).c_str());
        // A refusal has no id and gives "", so callers can test for an empty string.
        return opened.IsObject() && opened.HasMember("id") ? opened["id"].GetString() : "";
    }
    std::string get(const std::string& query) {
        const auto result = client->Get(("/v1/client/?" + query).c_str());
        if (!result) return "no answer";
        return result->status == 200 ? result->body : "status " + std::to_string(result->status);
    }
    // Every call is a real login: it gets a new token or, with a wrong password, counts as a
    // failed try. A refusal carries no signature and gives "".
    std::string tokenOf(const std::string& name, const std::string& password) {
        rapidjson::Document answer;
        answer.Parse(post("/v1/id/login/", "{acc:" + name + ",pass:" + password + "}").c_str());
        return answer.IsObject() && answer.HasMember("signature") ? answer["signature"].GetString() : "";
    }

    // Members are destroyed in reverse order: the API goes before the store it uses, and the store
    // closes its file before the folder is removed.
    testsupport::TempDirectory folder;
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::WebApi> web;
    std::unique_ptr<httplib::Client> client;
    int port = 0;
};

TEST_F(WebApiHttpTest, DiscoveryAnnouncesTheGameServer) {
    // The body is compared as text, so the order of its fields counts too.
    EXPECT_EQ(get("command=9&module=oremarsh&platform=1&version=1"),
              R"({"accessable":true,"force_update":3,"host":"127.0.0.1","port":4321,"gift":"","broadcast":"hello",)"
              R"("features":["private-room","resume"]})");
    EXPECT_EQ(get("command=7"), "status 400");
}

TEST_F(WebApiHttpTest, RegistrationKeepsTheAccountRules) {
    // The rows run in order against one store: ALICE is refused because the first row registered
    // alice. Names of 2 and 11 letters break the length rule (7) and one of 10 passes; a wrong
    // character gives 6, and a body that cannot be read gives status 400.
    const std::pair<const char*, const char*> cases[] = {
        {"{acc:alice,pass:secret}", R"({"code":1})"},
        {"{acc:ALICE,pass:other}", R"({"code":3})"}, // names compare without letter case
        {"{acc:al,pass:secret}", R"({"code":7})"},
        {"{acc:abcdefghijk,pass:secret}", R"({"code":7})"},
        {"{acc:abcdefghij,pass:secret}", R"({"code":1})"},
        {"{acc:al_ce,pass:secret}", R"({"code":6})"},
        {"{acc:al ce,pass:secret}", R"({"code":6})"},
        {"{acc:bob,pass:}", R"({"code":7})"},
        {"{acc:bob}", "status 400"},
        {"acc:bob,pass:x", "status 400"},
    };
    for (const auto& [body, answer] : cases) EXPECT_EQ(post("/v1/id/reg/", body), answer) << body;
}

TEST_F(WebApiHttpTest, LoginChecksThePasswordKeptWithEveryCharacter) {
    // The password is everything after the first ",pass:" up to the last "}".
    ASSERT_EQ(post("/v1/id/reg/", "{acc:bob,pass:a,pass:b}c}"), R"({"code":1})");
    // This would log in if the password had been cut at its second ",pass:".
    EXPECT_EQ(post("/v1/id/login/", "{acc:bob,pass:a}"), R"({"code":4})");
    EXPECT_EQ(post("/v1/id/login/", "{acc:bob,pass:a,pass:b}x}"), R"({"code":4})") << "differs after its first }";
    // Three refusals are told apart: 4 for a wrong password, 2 for a name without an account, 6
    // for a name with a character that is not allowed.
    EXPECT_EQ(post("/v1/id/login/", "{acc:carol,pass:a}"), R"({"code":2})");
    EXPECT_EQ(post("/v1/id/login/", "{acc:b!b,pass:a}"), R"({"code":6})");
    const std::string answer = post("/v1/id/login/", "{acc:BOB,pass:a,pass:b}c}");
    rapidjson::Document json;
    json.Parse(answer.c_str());
    ASSERT_TRUE(json.IsObject()) << answer;
    EXPECT_EQ(json["code"].GetInt(), 1);
    EXPECT_STREQ(json["acc"].GetString(), "bob") << "the name as registered";
    const std::string token = json["signature"].GetString();
    EXPECT_EQ(token.size(), 64u);
    EXPECT_NE(tokenOf("bob", "a,pass:b}c"), token) << "every login gets a fresh token";
    // This runs after the second login above, so it also shows that a new login leaves an earlier
    // token valid.
    EXPECT_EQ(store->accountOfToken(token, server::Store::Clock::now()), "bob");
    // The time is passed in, so expiry is tested without waiting: 25 hours from now the token has
    // run out.
    EXPECT_FALSE(store->accountOfToken(token, server::Store::Clock::now() + std::chrono::hours(25)));
}

// As a full or read-only disk would: every new account and token fails inside the database. Nothing
// is done, and the answer says so in a form the client drops without acting on it.
TEST_F(WebApiHttpTest, ARegistrationOrLoginTheStoreCannotWriteIsAnsweredNotDone) {
    // alice is registered before the triggers exist, so her login below gets past the password
    // check and fails at storing the token.
    ASSERT_EQ(post("/v1/id/reg/", "{acc:alice,pass:secret}"), R"({"code":1})");
    {
        const auto db = folder.path() / "oremarsh.db";
        sqlite3* connection = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &connection), SQLITE_OK);
        for (const char* table : {"accounts", "tokens"}) {
            // The trigger aborts every insert into its table but leaves reads alone. It is part of
            // the database file, so it binds the store's own connection as well as this one.
            const std::string sql = std::string("CREATE TRIGGER refuse_") + table + " BEFORE INSERT ON " + table +
                                    " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END";
            ASSERT_EQ(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        sqlite3_close(connection);
    }
    const std::pair<const char*, const char*> requests[] = {{"/v1/id/reg/", "{acc:bob,pass:secret}"},
                                                            {"/v1/id/login/", "{acc:alice,pass:secret}"}};
    for (const auto& [path, body] : requests) {
        // Posts directly because the post() helper drops the body of any status but 200, and here
        // the body matters too.
        const auto answer = client->Post(path, body, "text/plain");
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 503) << path;
        EXPECT_EQ(answer->body, R"({"code":0})") << path;
    }
    EXPECT_FALSE(store->findAccount("bob"));
}

TEST_F(WebApiHttpTest, LeaderboardListsByWinsWithTheAskersRank) {
    // The accounts are made in the store itself, so the registration rules and limits play no
    // part.
    for (const char* name : {"ann", "ben", "cat"}) store->createAccount(name, "x");
    auto ben = *store->loadRecord("ben");
    ben.win = 5;
    server::StoreWrite save;
    save.records = {ben};
    auto cat = *store->loadRecord("cat");
    cat.win = 2;
    cat.lose = 1;
    save.records.push_back(cat);
    // Both records travel in one change, and the write is done when the call returns, so the
    // requests below can read the result.
    store->write({&save});
    // ann has finished no match: she is not listed, and her own row has no place.
    EXPECT_EQ(get("command=14&module=oremarsh&acc=cat"),
              R"({"code":1,"data":[["ben",5,0,0],["cat",2,0,1]],"me":["cat",2,0,1,2]})");
    EXPECT_EQ(get("command=14&module=oremarsh&acc=ann"),
              R"({"code":1,"data":[["ben",5,0,0],["cat",2,0,1]],"me":["ann",0,0,0,0]})");
    // An unknown name still gets the list, with an empty "me" instead of an error.
    EXPECT_EQ(get("command=14&module=oremarsh&acc=nobody"),
              R"({"code":1,"data":[["ben",5,0,0],["cat",2,0,1]],"me":[]})");
}

TEST_F(WebApiHttpTest, PurchasesNeedTheAccountsOwnSessionAndAreConfirmedOnce) {
    ASSERT_EQ(post("/v1/id/reg/", "{acc:alice,pass:pw}"), R"({"code":1})");
    ASSERT_EQ(post("/v1/id/reg/", "{acc:bob,pass:pw}"), R"({"code":1})");
    const std::string alice = tokenOf("alice", "pw");
    const std::string bob = tokenOf("bob", "pw");
    const std::string request = "{module:oremarsh,acc:alice}";
    // Three refusals before a purchase opens: no token, another account's token, and another
    // module's name with the right token.
    EXPECT_EQ(post("/v1/purchase/reqs/", request), "status 400");
    EXPECT_EQ(post("/v1/purchase/reqs/", request, bob), "status 400");
    EXPECT_EQ(post("/v1/purchase/reqs/", "{module:other,acc:alice}", alice), "status 400");
    rapidjson::Document opened;
    opened.Parse(post("/v1/purchase/reqs/", request, alice).c_str());
    ASSERT_TRUE(opened.IsObject() && opened.HasMember("id"));
    const std::string id = opened["id"].GetString();

    const std::string confirm = "{acc:alice,id:" + id + ",pack:2}";
    // bob's token does not fit the account named in the body, so the session check refuses it with
    // status 400. Two lines on, bob names himself and passes that check, and the purchase itself
    // is refused with code 2.
    EXPECT_EQ(post("/v1/purchase/conf/", confirm, bob), "status 400");
    EXPECT_EQ(post("/v1/purchase/conf/", "{acc:alice,id:" + id + ",pack:9}", alice), R"({"code":2})");
    EXPECT_EQ(post("/v1/purchase/conf/", "{acc:bob,id:" + id + ",pack:4}", bob), R"({"code":2})")
        << "the sandbox pays no one else's purchase";
    // The refusals above must leave the purchase open, or this would fail. Pack 2 is worth 3000
    // coins.
    EXPECT_EQ(post("/v1/purchase/conf/", confirm, alice), R"({"code":1,"money":3000})");
    EXPECT_EQ(post("/v1/purchase/conf/", confirm, alice), R"({"code":2})");
    EXPECT_EQ(post("/v1/purchase/conf/", "{acc:alice,id:nothing,pack:2}", alice), R"({"code":2})");
    // A confirmed purchase waits in the store to be credited. One entry shows that the repeated
    // confirmation added no second one.
    const auto waiting = store->confirmedPurchases("alice");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].coins, 3000);
}

// Pack numbers outside the table are refused whatever the purchase: nothing is credited. The id is a
// real open purchase where the server opens one, so only the pack number can refuse it.
TEST_F(WebApiHttpTest, AConfirmationOfAPackOutsideTheTableCreditsNothing) {
    ASSERT_EQ(post("/v1/id/reg/", "{acc:alice,pass:pw}"), R"({"code":1})");
    const std::string alice = tokenOf("alice", "pw");
    rapidjson::Document opened;
    opened.Parse(post("/v1/purchase/reqs/", "{module:oremarsh,acc:alice}", alice).c_str());
    const bool isOpen = opened.IsObject() && opened.HasMember("id") && opened["id"].IsString();
    // If no purchase was opened, a made-up id keeps the test going, and the confirmations must
    // still be refused.
    const std::string id = isOpen ? opened["id"].GetString() : "none";
    // The numbers lie on both sides of the table: 0 and -1 below its first pack, 5 above its last.
    for (const char* pack : {"0", "-1", "5"}) {
        SCOPED_TRACE(pack);
        const std::string answer = post("/v1/purchase/conf/", "{acc:alice,id:" + id + ",pack:" + pack + "}", alice);
        rapidjson::Document json;
        json.Parse(answer.c_str());
        // The type is checked before GetInt, which rapidjson asserts on. Any answer other than
        // code 1 counts as a refusal, whatever its form.
        const bool succeeded = json.IsObject() && json.HasMember("code") && json["code"].IsInt() &&
                               json["code"].GetInt() == 1;
        EXPECT_FALSE(succeeded) << answer;
    }
    EXPECT_TRUE(store->confirmedPurchases("alice").empty());
    // A new account starts with 1000 coins, and that is still what it holds.
    EXPECT_EQ(store->loadRecord("alice")->coin, 1000);
}

TEST_F(WebApiHttpTest, WithoutAStoreNoPurchaseOpensAndNoReportIsTaken) {
    // Empty rules name no way to pay. Accounts and logins work as before, but opening a purchase
    // is answered with code 2.
    serve({});
    const std::string token = account("alice");
    EXPECT_EQ(post("/v1/purchase/reqs/", "{module:oremarsh,acc:alice}", token), R"({"code":2})");
    EXPECT_EQ(signedReport(servertest::storeReportBody("x", 1, "nonce-0123456789")), "status 404");
    // The sandbox takes no store reports either: the same signed body gets 404 under both sets of
    // rules.
    serve({server::Payments::sandbox(), {}});
    EXPECT_EQ(signedReport(servertest::storeReportBody("x", 1, "nonce-0123456789")), "status 404");
}

// A confirmation asks whether the store has reported the purchase paid: until it has, the answer is 3
// (the client keeps it and asks again); then the pack the store reported is credited, once.
TEST_F(WebApiHttpTest, AConfirmationWaitsForTheStoresReportAndCreditsTheReportedPack) {
    serve({server::Payments::signedWith(kSecret), {}});
    const std::string token = account("alice");
    const std::string id = openPurchase("alice", token);
    ASSERT_FALSE(id.empty());
    // The client claims pack 4 while the store will report pack 1, so the coins credited show
    // whose word counts.
    const std::string confirm = "{acc:alice,id:" + id + ",pack:4}";
    EXPECT_EQ(post("/v1/purchase/conf/", confirm, token), R"({"code":3})");
    EXPECT_EQ(post("/v1/purchase/conf/", confirm, token), R"({"code":3})")
        << "still waiting, nothing dropped";
    EXPECT_EQ(post("/v1/purchase/conf/", "{acc:alice,id:other,pack:4}", token), R"({"code":2})")
        << "an id never opened will never be paid";
    EXPECT_EQ(signedReport(servertest::storeReportBody(id, 1, "first-report-0001")), R"({"code":1})");
    // The nonce is new, so this is not refused as a replay, and the same purchase with the same
    // pack is accepted again. A different pack for a purchase already reported conflicts, as the
    // 409 below shows.
    EXPECT_EQ(signedReport(servertest::storeReportBody(id, 1, "again-report-0002")), R"({"code":1})")
        << "the store may report a payment again";
    EXPECT_EQ(signedReport(servertest::storeReportBody(id, 3, "other-report-0003")), "status 409");
    EXPECT_EQ(post("/v1/purchase/conf/", confirm, token), R"({"code":1,"money":1000})")
        << "pack 1's coins, not 4's";
    // Once credited, the purchase is answered with 2, no longer 3, so the client is not told to
    // keep asking.
    EXPECT_EQ(post("/v1/purchase/conf/", confirm, token), R"({"code":2})");
    const auto waiting = store->confirmedPurchases("alice");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].coins, 1000);
}

TEST_F(WebApiHttpTest, OnlyAFreshReportSignedWithTheSecretIsTaken) {
    using namespace std::chrono_literals;
    serve({server::Payments::signedWith(kSecret), {}});
    const std::string token = account("alice");
    const std::string id = openPurchase("alice", token);
    const std::string good = servertest::storeReportBody(id, 2, "good-report-00001");
    // 301 seconds off is already too far, whether behind or ahead. The reports carry different
    // nonces, so neither of these two can be refused as a repeat of another.
    const std::string stale = servertest::storeReportBody(id, 2, "old-report-000001", -301s);
    const std::string early = servertest::storeReportBody(id, 2, "early-report-0001", 301s);
    using servertest::storeSignature;
    // Every row has one thing wrong and the rest right. The good body is refused four times here
    // and accepted further down, so a refused report must not use up its nonce.
    const std::pair<std::string, std::string> refused[] = {
        {good, ""},                                                          // unsigned
        {good, storeSignature("another secret, as long as the real", good)}, // forged
        {good, storeSignature(kSecret, good).substr(0, 63) + "g"},           // not hex
        {good, storeSignature(kSecret, good + "&pack=4")},                   // signs another text
        {stale, storeSignature(kSecret, stale)},
        {early, storeSignature(kSecret, early)},
    };
    for (const auto& [body, signature] : refused)
        EXPECT_EQ(report(body, signature), "status 403") << body;
    // These are signed correctly and refused for their form: a nonce too short, a pack outside the
    // table, fields out of order, a field too many. Their time of 1 is long past, yet the answer
    // is 400 and not 403, so the form is judged before the time.
    const std::string unreadable[] = {
        "id=" + id + "&pack=2&time=1&nonce=short",
        "id=" + id + "&pack=5&time=1&nonce=long-enough-nonce",
        "pack=2&id=" + id + "&time=1&nonce=long-enough-nonce",
        "id=" + id + "&pack=2&time=1&nonce=long-enough-nonce&pack=4",
    };
    for (const std::string& body : unreadable)
        EXPECT_EQ(signedReport(body), "status 400") << body;
    // Form, time and signature are all right here, and just the purchase is unknown, which gives
    // 404.
    EXPECT_EQ(signedReport(servertest::storeReportBody("nobody-bought-this", 2, "unknown-id-00001")),
              "status 404");
    // None of the refused reports may have marked the purchase paid, so the confirmation still
    // waits.
    EXPECT_EQ(post("/v1/purchase/conf/", "{acc:alice,id:" + id + ",pack:2}", token), R"({"code":3})");

    EXPECT_EQ(signedReport(good), R"({"code":1})");
    // The same nonce comes a second time, so the report is refused although its signature and time
    // still hold.
    EXPECT_EQ(signedReport(good), "status 403") << "a replayed report";
    EXPECT_EQ(post("/v1/purchase/conf/", "{acc:alice,id:" + id + ",pack:2}", token),
              R"({"code":1,"money":3000})");
}

// Each failed login counts for its name and for its address; past the limit every login there waits
// (answered 7 without its password checked), whether the name exists or not.
TEST_F(WebApiHttpTest, FailedLoginsPastTheLimitMakeEveryTryWait) {
    // The limits are small enough to reach in a few requests. With registrationsPerHour at 0 both
    // registrations below go through, so 0 does not mean that none are allowed.
    serve({server::Payments::sandbox(),
           {.accountFailures = 3, .addressFailures = 5, .registrationsPerHour = 0}});
    ASSERT_EQ(post("/v1/id/reg/", "{acc:alice,pass:right}"), R"({"code":1})");
    ASSERT_EQ(post("/v1/id/reg/", "{acc:bob,pass:right}"), R"({"code":1})");
    // These three failures fill alice's own limit of 3 and also count towards the address's 5.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(post("/v1/id/login/", "{acc:alice,pass:wrong}"), R"({"code":4})") << i;
    // The password is right, so the 7 comes from the limit alone. The capitals show that failures
    // are counted for a name without regard to letter case.
    EXPECT_EQ(post("/v1/id/login/", "{acc:ALICE,pass:right}"), R"({"code":7})") << "the name's limit";
    EXPECT_FALSE(tokenOf("bob", "right").empty()) << "another name from the address still logs in";
    // Two more failures bring the address from 3 to 5. bob's successful login in between has not
    // cleared its count, or bob would not be refused next.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(post("/v1/id/login/", "{acc:ghost,pass:x}"), R"({"code":2})") << i;
    EXPECT_EQ(post("/v1/id/login/", "{acc:bob,pass:right}"), R"({"code":7})") << "the address's limit";
    // ghost has failed twice, below its own limit, so it is the address that makes it wait. The
    // answer is no longer 2, and so does not tell whether the name exists.
    EXPECT_EQ(post("/v1/id/login/", "{acc:ghost,pass:x}"), R"({"code":7})");
}

TEST_F(WebApiHttpTest, RegistrationsFromOneAddressAreLimitedTakenNamesIncluded) {
    // Three tries count: alice, alice again although taken, and bob. The badly formed name does
    // not, so carol is the fourth and is refused.
    serve({server::Payments::sandbox(), {.registrationsPerHour = 3}});
    EXPECT_EQ(post("/v1/id/reg/", "{acc:alice,pass:pw}"), R"({"code":1})");
    EXPECT_EQ(post("/v1/id/reg/", "{acc:alice,pass:pw}"), R"({"code":3})");
    EXPECT_EQ(post("/v1/id/reg/", "{acc:a!,pass:pw}"), R"({"code":6})") << "a refused body is not counted";
    EXPECT_EQ(post("/v1/id/reg/", "{acc:bob,pass:pw}"), R"({"code":1})");
    EXPECT_EQ(post("/v1/id/reg/", "{acc:carol,pass:pw}"), R"({"code":7})");
    // Past the limit a taken name gets 7 and no longer 3, so registering cannot be used to find
    // out which names exist.
    EXPECT_EQ(post("/v1/id/reg/", "{acc:alice,pass:pw}"), R"({"code":7})");
    EXPECT_FALSE(store->findAccount("carol"));
}

} // namespace
