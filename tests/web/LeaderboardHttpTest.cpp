// The leaderboard against a real web API on loopback: the home screen's button asks for it, the answer
// fills the main scene's list and own row and opens the dialog, whose rows show what the answer said;
// a failed answer keeps the last leaderboard and opens nothing.

#include "core/DataHolder.h"
#include "core/ResourceManager.h"
#include "engine/http/HttpClient.h"
#include "net/HttpUtils.h"
#include "scene/MainScene.h"
#include "tests/web/WebApiFixture.h"
#include "core/LanguageManager.h"
#include "ui/DialogRank.h"
#include "ui/DialogWidget.h"

#include <gtest/gtest.h>

namespace {

using testsupport::WebApiFixture;

constexpr int kSettleFrames = 31;
const engine::Vec2 kLeaderboardButton{75, 333}; // the trophy on the home screen's left

std::string rows(int count) {
    std::string data;
    for (int i = 1; i <= count; ++i) {
        if (!data.empty()) data += ",";
        data += "[\"Miner" + std::to_string(i) + "\"," + std::to_string(100 - i) + "," + std::to_string(i) +
                "," + std::to_string(2 * i) + "]";
    }
    return "[" + data + "]";
}

std::string answer(const std::string& data, const std::string& me) {
    return R"({"code":1,"data":)" + data + R"(,"me":)" + me + "}";
}

// The texts a row shows, in the order it was built: rank (when it is a number), name, the three counts.
std::vector<std::string> textsOf(const engine::Node& row) {
    std::vector<std::string> texts;
    for (const auto& child : row.getChildren())
        if (auto* label = dynamic_cast<const engine::Label*>(child.get()))
            texts.push_back(label->getString());
    return texts;
}

const engine::Sprite* medalOf(const engine::Node& row) {
    const auto& children = row.getChildren();
    return children.empty() ? nullptr : dynamic_cast<const engine::Sprite*>(children.front().get());
}

class LeaderboardHttpTest : public WebApiFixture {
protected:
    void SetUp() override {
        WebApiFixture::SetUp();
        startServer();
        answerWith(404, ""); // no discovery: the leaderboard does not need it
        boot();
        ASSERT_TRUE(waitForAnswers(1));
        step(3 * 60); // the start-up toast has gone
    }
    // The button pressed with `body` as the answer; true when the answer was handled.
    bool ask(const std::string& body) {
        if (mainScene().isShowDialog()) {
            mainScene().closeAllWidgets(); // the home screen's buttons are off under a dialog
            step(kSettleFrames);
        }
        answerWith(200, body);
        const int before = count("\"event\":\"http-answer\"");
        tap(kLeaderboardButton.x, kLeaderboardButton.y);
        step();
        const bool answered = waitForAnswers(before + 1);
        step(kSettleFrames);
        return answered;
    }
    DialogRank* rank() {
        return mainScene().isShowDialog()
                   ? dynamic_cast<DialogRank*>(mainScene().getDialogWidget()->getCurrentDialog())
                   : nullptr;
    }
};

TEST_F(LeaderboardHttpTest, TheAnswerFillsTheDialogRowByRow) {
    DataHolder::_userName.set("Bao Ngoc");
    ASSERT_TRUE(ask(answer("["
                           R"(["Goldfinder",40,2,5],)"
                           R"([null,1,1,1],)"
                           R"(["Digger",31,0,9],)"
                           R"(["Nugget",30,4,4],)"
                           R"(["Pebble",12,1,20])"
                           "]",
                           R"(["Bao Ngoc",7,1,3,57])")));
    EXPECT_EQ(targetsSeen().back(), "/v1/client/?command=14&module=oremarsh&acc=Bao%20Ngoc");
    ASSERT_NE(rank(), nullptr);

    EXPECT_EQ(textsOf(*rank()->getOwnRow()), (std::vector<std::string>{"57", "Bao Ngoc", "7", "1", "3"}));
    EXPECT_EQ(rank()->getOwnRow()->getOpacity(), 0);
    const auto& listed = rank()->getRows();
    ASSERT_EQ(listed.size(), 4u); // the entry without a name leaves no gap
    auto& resources = ResourceManager::getInstance();
    const char* frames[] = {"line", "line-f", "line", "line-f"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listed[i]->getSpriteFrame(), resources.getFrame(frames[i]));
        EXPECT_EQ(listed[i]->getPosition().y, 356 - 42 * i);
    }
    for (int medal = 1; medal <= 3; ++medal) {
        const engine::Sprite* icon = medalOf(*listed[medal - 1]);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getSpriteFrame(), resources.getFrame("ic-rank-" + std::to_string(medal)));
        // Within its row's height, so it does not reach into the rows above and below.
        const engine::Rect box = icon->getWorldBoundingBox(), row = listed[medal - 1]->getWorldBoundingBox();
        EXPECT_GE(box.minY(), row.minY()) << "medal " << medal;
        EXPECT_LE(box.maxY(), row.maxY()) << "medal " << medal;
    }
    EXPECT_EQ(textsOf(*listed[0]), (std::vector<std::string>{"Goldfinder", "40", "2", "5"}));
    EXPECT_EQ(textsOf(*listed[3]), (std::vector<std::string>{"4", "Pebble", "12", "1", "20"}));

    tap(100, 740); // outside the panel: it closes
    step(kSettleFrames);
    EXPECT_FALSE(mainScene().isShowDialog());
}

// A word names each of the three counts: it stands over that count's icon and number in every row,
// above the own row and inside the panel.
// Discovery sent again while the leaderboard is asked for: the discovery answer, held back until the
// leaderboard request is out, still reaches the discovery handler, and the leaderboard answer its own.
TEST_F(LeaderboardHttpTest, TwoRequestsInFlightAreEachAnsweredToTheirOwnHandler) {
    const int before = count("\"event\":\"http-answer\"");
    answerWith(200, R"({"accessable":false,"reason":"back soon"})");
    holdRequests();
    mainScene().pingServer();
    ASSERT_TRUE(waitForRequests(2)); // start-up's discovery, and this one held
    answerWith(200, answer(R"([["Goldfinder",40,2,5]])", R"(["Me",7,1,3,57])"));
    mainScene().submitHttp(engine::HttpMethod::Get, HttpUtils::Type::TopPlayers,
                           HttpUtils::apiAddress(HttpUtils::kClientPath), {},
                           HttpUtils::topPlayersQuery("Me"));
    releaseHeldRequests();
    ASSERT_TRUE(waitForAnswers(before + 2));
    step(kSettleFrames);

    EXPECT_TRUE(mainScene()._hasServerInfo);
    EXPECT_EQ(mainScene()._alertText, "back soon");
    ASSERT_EQ(mainScene()._topPlayers.size(), 1u);
    EXPECT_EQ(mainScene()._topPlayers[0].name, "Goldfinder");
    EXPECT_NE(rank(), nullptr);
    EXPECT_EQ(count(toastOf("txt_failed_parse_data")), 0);
}

TEST_F(LeaderboardHttpTest, AWordNamesEachCountColumn) {
    ASSERT_TRUE(ask(answer(R"([["Goldfinder",40,2,5],["Digger",31,0,9]])", R"(["Me",7,1,3,57])")));
    ASSERT_NE(rank(), nullptr);
    const auto& header = rank()->getColumnHeader();
    const std::vector<std::string> words = {LanguageManager::getString("txt_wins"),
                                            LanguageManager::getString("txt_draws"),
                                            LanguageManager::getString("txt_losses")};
    ASSERT_EQ(header.size(), words.size());
    const engine::Rect panel = rank()->getWorldBoundingBox(), own = rank()->getOwnRow()->getWorldBoundingBox();
    std::vector<const TopLine*> rows(rank()->getRows().begin(), rank()->getRows().end());
    rows.push_back(rank()->getOwnRow());
    for (std::size_t column = 0; column < header.size(); ++column) {
        SCOPED_TRACE(words[column]);
        EXPECT_EQ(header[column]->getString(), words[column]);
        const engine::Rect word = header[column]->getWorldBoundingBox();
        EXPECT_GE(word.minY(), own.maxY());
        EXPECT_TRUE(panel.containsPoint({word.minX(), word.maxY()}) && panel.containsPoint({word.maxX(), word.maxY()}));
        for (const TopLine* row : rows) {
            // The row's children: [rank], name, then an icon and its number for each column.
            const auto& children = row->getChildren();
            const std::size_t icon = children.size() - 2 * (header.size() - column);
            const float left = children[icon]->getWorldBoundingBox().minX();
            const float right = children[icon + 1]->getWorldBoundingBox().maxX();
            EXPECT_GT(word.midX(), left);
            EXPECT_LT(word.midX(), right);
        }
    }
}

TEST_F(LeaderboardHttpTest, EmptyAnswersAndTenRows) {
    // No list and no own row yet: only the placeholder row, rank drawn as "0".
    ASSERT_TRUE(ask(answer("[]", "[]")));
    ASSERT_NE(rank(), nullptr);
    EXPECT_TRUE(rank()->getRows().empty());
    EXPECT_EQ(textsOf(*rank()->getOwnRow()), (std::vector<std::string>{"0", "???", "0", "0", "0"}));

    ASSERT_TRUE(ask(answer(rows(10), R"(["Miner3",97,3,6,3])")));
    ASSERT_EQ(rank()->getRows().size(), 10u);
    EXPECT_EQ(rank()->getRows()[9]->getPosition().y, -22); // below the list's area, not cut off
    EXPECT_EQ(textsOf(*rank()->getRows()[9]), (std::vector<std::string>{"10", "Miner10", "90", "10", "20"}));

    // An empty "me" keeps the own row of the last answer.
    ASSERT_TRUE(ask(answer(rows(3), "[]")));
    EXPECT_EQ(rank()->getRows().size(), 3u);
    EXPECT_EQ(textsOf(*rank()->getOwnRow())[0], "Miner3"); // rank 3: a medal, no number
    EXPECT_EQ(mainScene()._myTop.rank, 3);
}

TEST_F(LeaderboardHttpTest, AFailedAnswerKeepsTheLastLeaderboardAndOpensNothing) {
    ASSERT_TRUE(ask(answer(rows(3), R"(["Me",1,2,3,8])")));
    struct Case {
        std::string body;
        const char* toast;
    };
    const Case cases[] = {
        {R"({"code":2,"data":[]})", "txt_failed_to_get_top"},
        {R"({"code":0})", "txt_failed_to_get_top"},
        {"<html>", "txt_failed_parse_data"},
        {R"({"code":1,"data":[["Miner",1,2]],"me":[]})", "txt_failed_parse_data"}, // a short row
        {R"({"code":1,"data":[["Miner","1",2,3]],"me":[]})", "txt_failed_parse_data"},
        {R"({"code":1,"data":[],"me":["Me",1,2,3]})", "txt_failed_parse_data"}, // own row without rank
        {R"({"code":1,"me":[]})", "txt_failed_parse_data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const int toasts = count(toastOf(c.toast));
        ASSERT_TRUE(ask(c.body));
        EXPECT_EQ(count(toastOf(c.toast)), toasts + 1);
        EXPECT_FALSE(mainScene().isShowDialog());
        EXPECT_EQ(mainScene()._topPlayers.size(), 3u);
        EXPECT_EQ(mainScene()._myTop.name, "Me");
        step(3 * 60);
    }
}

} // namespace
