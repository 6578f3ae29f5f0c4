// The web API's texts: query values encoded, the fixed queries, and addresses joined to the base.

#include "net/HttpUtils.h"

#include "app/AppDelegate.h"
#include "core/GameConfig.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpUtilsTest, QueryValuesKeepOnlyUnreservedCharacters) {
    struct Case {
        std::string value, encoded;
    };
    const Case cases[] = {
        {"Miner_01-a.b~", "Miner_01-a.b~"},
        {"a b", "a%20b"},
        {"x&acc=admin", "x%26acc%3Dadmin"}, // cannot add a parameter
        {"100%#frag?", "100%25%23frag%3F"},
        {"+/\\:", "%2B%2F%5C%3A"},
        {"Đạt", "%C4%90%E1%BA%A1t"}, // UTF-8 byte by byte, upper-case hex
        {std::string("a\0b\r\n", 5), "a%00b%0D%0A"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpUtils::encodeQueryValue(c.value), c.encoded) << c.value;
}

TEST(HttpUtilsTest, TheFixedQueries) {
    EXPECT_EQ(HttpUtils::discoveryQuery(), "command=9&module=oremarsh&platform=1&version=1");
    EXPECT_EQ(HttpUtils::topPlayersQuery("Bao Ngoc&x=1"),
              "command=14&module=oremarsh&acc=Bao%20Ngoc%26x%3D1");
    EXPECT_EQ(HttpUtils::topPlayersQuery(""), "command=14&module=oremarsh&acc=");
}

// The web API's own plain form: no quotes, no spaces, values exactly as given.
TEST(HttpUtilsTest, PostBodiesCarryTheirValuesVerbatim) {
    EXPECT_EQ(HttpUtils::accountBody("MINER", "p,w}:x"), "{acc:MINER,pass:p,w}:x}");
    EXPECT_EQ(HttpUtils::accountBody("", ""), "{acc:,pass:}");
    EXPECT_EQ(HttpUtils::purchaseRequestBody("Bao Ngoc"), "{module:oremarsh,acc:Bao Ngoc}");
    EXPECT_EQ(HttpUtils::purchaseConfirmBody("MINER", "pu-77", 4), "{acc:MINER,id:pu-77,pack:4}");
    EXPECT_EQ(HttpUtils::signatureHeader("tok"), "signature:tok");
}

TEST(HttpUtilsTest, AddressesJoinTheBaseAndThePathWithOneSlash) {
    struct Case {
        std::string base, address;
    };
    const Case cases[] = {
        {"http://127.0.0.1:9", "http://127.0.0.1:9/v1/client/"},
        {"http://127.0.0.1:9/", "http://127.0.0.1:9/v1/client/"},
        {"https://api.example//", "https://api.example/v1/client/"},
        {"https://api.example/game", "https://api.example/game/v1/client/"},
        {"", ""}, // no web API: no address
    };
    AppDelegate::resetProcessState(); // the configuration is set up before it is read
    for (const auto& c : cases) {
        GameConfig::apiBaseUrl = c.base;
        EXPECT_EQ(HttpUtils::apiAddress(HttpUtils::kClientPath), c.address) << c.base;
    }
    GameConfig::apiBaseUrl.clear();
}

TEST(HttpUtilsTest, OnlyHttpAddressesWithAHostCanBeAsked) {
    for (const char* good : {"http://h/v1/", "https://127.0.0.1:4/"})
        EXPECT_TRUE(HttpUtils::isWebAddress(good)) << good;
    for (const char* bad :
         {"", "/v1/client/", "ftp://h/", "http://", "https:///v1/", "HTTP//h", "file:///etc"})
        EXPECT_FALSE(HttpUtils::isWebAddress(bad)) << bad;
}

} // namespace
