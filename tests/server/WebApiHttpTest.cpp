// The web API over real HTTP on loopback (cpp-httplib as the client), with a real store: discovery,
// the account rules of registration and login, the leaderboard, and purchases checked against the
// session token.

#include "server/web/WebApi.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

namespace {

class WebApiHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<server::Store>(folder.path() / "oremarsh.db");
        web = std::make_unique<server::WebApi>(*store, server::Discovery{"127.0.0.1", 4321, "hello", ""});
        std::error_code error;
        port = web->start("127.0.0.1", 0, error);
        ASSERT_GT(port, 0);
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
    void TearDown() override { web->stop(); }

    // The answer body, or "status N" for any status but 200.
    std::string post(const char* path, const std::string& body, const std::string& signature = "") {
        httplib::Headers headers;
        if (!signature.empty()) headers.emplace("signature", signature);
        const auto result = client->Post(path, headers, body, "text/plain");
        if (!result) return "no answer";
        return result->status == 200 ? result->body : "status " + std::to_string(result->status);
    }
    std::string get(const std::string& query) {
        const auto result = client->Get(("/v1/client/?" + query).c_str());
        if (!result) return "no answer";
        return result->status == 200 ? result->body : "status " + std::to_string(result->status);
    }
    std::string tokenOf(const std::string& name, const std::string& password) {
        rapidjson::Document answer;
        answer.Parse(post("/v1/id/login/", "{acc:" + name + ",pass:" + password + "}").c_str());
        return answer.IsObject() && answer.HasMember("signature") ? answer["signature"].GetString() : "";
    }

    testsupport::TempDirectory folder;
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::WebApi> web;
    std::unique_ptr<httplib::Client> client;
    int port = 0;
};

TEST_F(WebApiHttpTest, DiscoveryAnnouncesTheGameServer) {
    EXPECT_EQ(get("command=9&module=oremarsh&platform=1&version=1"),
              R"({"accessable":true,"force_update":3,"host":"127.0.0.1","port":4321,"gift":"","broadcast":"hello"})");
    EXPECT_EQ(get("command=7"), "status 400");
}

TEST_F(WebApiHttpTest, RegistrationKeepsTheAccountRules) {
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
    EXPECT_EQ(post("/v1/id/login/", "{acc:bob,pass:a}"), R"({"code":4})");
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
    EXPECT_EQ(store->accountOfToken(token, server::Store::Clock::now()), "bob");
    EXPECT_FALSE(store->accountOfToken(token, server::Store::Clock::now() + std::chrono::hours(25)));
}

// As a full or read-only disk would: every new account and token fails inside the database. Nothing
// is done, and the answer says so in a form the client drops without acting on it.
TEST_F(WebApiHttpTest, ARegistrationOrLoginTheStoreCannotWriteIsAnsweredNotDone) {
    ASSERT_EQ(post("/v1/id/reg/", "{acc:alice,pass:secret}"), R"({"code":1})");
    {
        const auto db = folder.path() / "oremarsh.db";
        sqlite3* connection = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &connection), SQLITE_OK);
        for (const char* table : {"accounts", "tokens"}) {
            const std::string sql = std::string("CREATE TRIGGER refuse_") + table + " BEFORE INSERT ON " + table +
                                    " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END";
            ASSERT_EQ(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        sqlite3_close(connection);
    }
    const std::pair<const char*, const char*> requests[] = {{"/v1/id/reg/", "{acc:bob,pass:secret}"},
                                                            {"/v1/id/login/", "{acc:alice,pass:secret}"}};
    for (const auto& [path, body] : requests) {
        const auto answer = client->Post(path, body, "text/plain");
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 503) << path;
        EXPECT_EQ(answer->body, R"({"code":0})") << path;
    }
    EXPECT_FALSE(store->findAccount("bob"));
}

TEST_F(WebApiHttpTest, LeaderboardListsByWinsWithTheAskersRank) {
    for (const char* name : {"ann", "ben", "cat"}) store->createAccount(name, "x");
    auto ben = *store->loadRecord("ben");
    ben.win = 5;
    server::StoreWrite save;
    save.records = {ben};
    auto cat = *store->loadRecord("cat");
    cat.win = 2;
    cat.lose = 1;
    save.records.push_back(cat);
    store->write({&save});
    EXPECT_EQ(get("command=14&module=oremarsh&acc=cat"),
              R"({"code":1,"data":[["ben",5,0,0],["cat",2,0,1],["ann",0,0,0]],"me":["cat",2,0,1,2]})");
    EXPECT_EQ(get("command=14&module=oremarsh&acc=nobody"),
              R"({"code":1,"data":[["ben",5,0,0],["cat",2,0,1],["ann",0,0,0]],"me":[]})");
}

TEST_F(WebApiHttpTest, PurchasesNeedTheAccountsOwnSessionAndAreConfirmedOnce) {
    ASSERT_EQ(post("/v1/id/reg/", "{acc:alice,pass:pw}"), R"({"code":1})");
    ASSERT_EQ(post("/v1/id/reg/", "{acc:bob,pass:pw}"), R"({"code":1})");
    const std::string alice = tokenOf("alice", "pw");
    const std::string bob = tokenOf("bob", "pw");
    const std::string request = "{module:oremarsh,acc:alice}";
    EXPECT_EQ(post("/v1/purchase/reqs/", request), "status 400");
    EXPECT_EQ(post("/v1/purchase/reqs/", request, bob), "status 400");
    EXPECT_EQ(post("/v1/purchase/reqs/", "{module:other,acc:alice}", alice), "status 400");
    rapidjson::Document opened;
    opened.Parse(post("/v1/purchase/reqs/", request, alice).c_str());
    ASSERT_TRUE(opened.IsObject() && opened.HasMember("id"));
    const std::string id = opened["id"].GetString();

    const std::string confirm = "{acc:alice,id:" + id + ",pack:2}";
    EXPECT_EQ(post("/v1/purchase/conf/", confirm, bob), "status 400");
    EXPECT_EQ(post("/v1/purchase/conf/", "{acc:alice,id:" + id + ",pack:9}", alice), R"({"code":2})");
    EXPECT_EQ(post("/v1/purchase/conf/", confirm, alice), R"({"code":1,"money":3000})");
    EXPECT_EQ(post("/v1/purchase/conf/", confirm, alice), R"({"code":2})");
    EXPECT_EQ(post("/v1/purchase/conf/", "{acc:alice,id:nothing,pack:2}", alice), R"({"code":2})");
    const auto waiting = store->confirmedPurchases("alice");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].coins, 3000);
}

} // namespace
