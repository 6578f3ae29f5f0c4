// The shop's player card, the match's clock panel, the coin pack cards and the room's seat names laid over our own artwork: every text and mark
// apart from the others, none crossed by a rule of the picture behind it. The screens are written to
// screens/layouts/ in the build folder for a person to look at.

#include "core/Records.h"
#include "core/ResourceManager.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "game/GameLayerPractice.h"
#include "game/ShopLayerPractice.h"
#include "ui/DialogPurchase.h"
#include "ui/RoomLayer.h"
#include "scene/MainScene.h"
#include "tests/support/GameFixture.h"
#include "ui/PlayerInfo.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testsupport::Picture;

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

int brightness(engine::Color4B c) {
    return c.r + c.g + c.b;
}

// A straight horizontal line across most of `box`: rows whose pixels stand out from the rows three
// points above and below, on the same side, in at least 70 % of the columns.
bool ruleCrosses(const Picture& picture, const engine::Rect& box) {
    constexpr int kContrast = 45; // brightness difference (sum of r, g and b) a rule shows at least
    for (float y = box.minY(); y <= box.maxY(); ++y) {
        int columns = 0, standing = 0;
        for (float x = box.minX(); x <= box.maxX(); ++x, ++columns) {
            const int here = brightness(picture.at(x, y));
            const int above = here - brightness(picture.at(x, y + 3));
            const int below = here - brightness(picture.at(x, y - 3));
            standing += (above > kContrast && below > kContrast) || (above < -kContrast && below < -kContrast);
        }
        if (columns > 0 && standing * 10 >= columns * 7) return true;
    }
    return false;
}

class CardLayoutTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        boot();
        std::filesystem::create_directories(folder());
    }
    static std::string folder() { return OREMARSH_BINARY_DIR "/screens/layouts"; }

    std::optional<Picture> shoot(const std::string& name) {
        const std::string path = folder() + "/" + name + ".png";
        if (!screenshot(path)) return std::nullopt;
        return testsupport::readPicture(path);
    }
    // The panel's frame alone, on a plain backdrop over everything, where `panel` lies.
    std::optional<Picture> bareFrame(const engine::Node& panel, const char* frame, const std::string& name) {
        auto backdrop = engine::LayerColor::create(engine::Color4B(128, 128, 128, 255));
        auto picture = engine::Sprite::createWithSpriteFrame(ResourceManager::getInstance().getFrame(frame));
        picture->setAnchorPoint({0, 0});
        picture->setPosition(panel.getWorldBoundingBox().origin);
        backdrop->addChild(picture);
        mainScene().addChild(backdrop, 10000);
        auto shot = shoot(name);
        backdrop->removeFromParent();
        return shot;
    }

    PlayerInfo& showShopCard(const std::string& name) {
        MPlayer player;
        player.name = name;
        player.win = 12;
        player.draw = 345;
        player.lose = 6789;
        mainScene().showLayer("pshop");
        step(40);
        auto& shop = static_cast<ShopLayerPractice&>(*mainScene().getLayer("pshop"));
        shop.getPlayerCard().pushData(player);
        return shop.getPlayerCard();
    }
};

// The card's counter row: every mark, count and the word under it.
std::vector<const engine::Node*> counterRow(const PlayerInfo& card) {
    std::vector<const engine::Node*> row;
    for (const auto& child : card.getChildren())
        if (child.get() != &card.getNameLabel() && child.get() != &card.getMonkey() &&
            child.get() != &card.getSeatMark() && child->getWorldBoundingBox().minY() > card.getWorldBoundingBox().minY() + 150)
            row.push_back(child.get());
    return row;
}

TEST_F(CardLayoutTest, ThePlayerCardKeepsItsCountersNamedApartAndItsNameInTheBar) {
    PlayerInfo& card = showShopCard("Goldfinder the Great Digger");
    ASSERT_TRUE(shoot("shop-card"));

    const auto row = counterRow(card);
    ASSERT_EQ(row.size(), 9u) << "three marks, three counts, three words";
    int words = 0;
    for (const engine::Node* node : row) {
        EXPECT_TRUE(inside(node->getWorldBoundingBox(), card.getWorldBoundingBox())) << "leaves the card";
        const auto* label = dynamic_cast<const engine::Label*>(node);
        words += label && !label->getString().empty() && !std::isdigit(static_cast<unsigned char>(label->getString()[0]));
        for (const engine::Node* other : row)
            if (other != node) {
                EXPECT_FALSE(node->getWorldBoundingBox().intersectsRect(other->getWorldBoundingBox())) << "two counters touch";
            }
    }
    EXPECT_EQ(words, 3) << "each count has a word saying what it counts";

    // The name stands in the gold bar of the plate below the figure, narrowed when long.
    const engine::Rect name = card.getNameLabel().getWorldBoundingBox();
    const engine::Node* plate = nullptr;
    for (const auto& child : card.getChildren())
        if (child->getWorldBoundingBox().maxY() < card.getWorldBoundingBox().minY() + 20 && child.get() != &card.getNameLabel()) plate = child.get();
    ASSERT_TRUE(plate);
    const engine::Rect bar = plate->getWorldBoundingBox();
    EXPECT_TRUE(inside(name, {bar.minX() + 30, bar.minY() + 8, bar.size.width - 60, bar.size.height - 16}))
        << "the name runs out of the bar";

    // The rule of our artwork passes under the counter row, not through it.
    auto frame = bareFrame(card, "ic-shop-bg", "shop-card-frame");
    ASSERT_TRUE(frame);
    for (const engine::Node* node : row)
        EXPECT_FALSE(ruleCrosses(*frame, node->getWorldBoundingBox())) << "a rule runs through a counter";
}

TEST_F(CardLayoutTest, TheMatchClockPanelKeepsItsCaptionAndClockApartWithNoRuleThroughThem) {
    mainScene().showLayer("pgame");
    step(60);
    auto& match = static_cast<GameLayerPractice&>(*mainScene().getLayer("pgame"));
    RoomInfo& panel = match.getRoomInfo();
    ASSERT_TRUE(shoot("match-clock"));
    auto frame = bareFrame(panel, "holder-room", "match-clock-frame");
    ASSERT_TRUE(frame);
    std::vector<const engine::Label*> labels;
    for (const auto& child : panel.getChildren())
        if (auto* label = dynamic_cast<const engine::Label*>(child.get())) labels.push_back(label);
    ASSERT_EQ(labels.size(), 2u) << "the caption and the clock";
    const engine::Rect caption = labels[0]->getWorldBoundingBox(), clock = labels[1]->getWorldBoundingBox();
    EXPECT_FALSE(caption.intersectsRect(clock)) << "the caption (" << caption.minY() << " to " << caption.maxY()
                                                << ") runs into the clock (" << clock.minY() << " to "
                                                << clock.maxY() << ")";
    for (const engine::Label* label : labels) {
        EXPECT_TRUE(inside(label->getWorldBoundingBox(), panel.getWorldBoundingBox())) << label->getString();
        EXPECT_FALSE(ruleCrosses(*frame, label->getWorldBoundingBox())) << "a rule runs through " << label->getString();
    }
}

TEST_F(CardLayoutTest, EveryCoinPackAmountEndsInsideItsCard) {
    std::vector<MPurchase> offer;
    for (const char* amount : {"X 1000", "X 3000", "X 7000", "X 15000", "X 2000000"}) {
        MPurchase pack;
        pack.title = "Vault";
        pack.amount = amount;
        offer.push_back(pack);
    }
    for (std::size_t first : {0u, 1u}) { // the small and the widest amounts
        auto dialog = DialogPurchase::create({offer.begin() + first, offer.begin() + first + 4});
        mainScene().addChild(dialog);
        for (const PurchasePack* card : dialog->getPacks())
            EXPECT_TRUE(inside(card->amountLabel->getWorldBoundingBox(), card->getWorldBoundingBox()))
                << card->amountLabel->getString() << " runs out of its card";
        dialog->removeFromParent();
    }
}

TEST_F(CardLayoutTest, TheRoomsSeatNamesLeaveItsLanternsClear) {
    mainScene().showLayer("room");
    step(40);
    auto& room = static_cast<RoomLayer&>(*mainScene().getLayer("room"));
    room.getCard(0).setName("Goldfinder"); // ten letters, the longest a name may be
    room.getCard(1).setName("Wolfgang99");

    auto backdrop = engine::LayerColor::create(engine::Color4B(128, 128, 128, 255));
    auto picture = engine::Sprite::createWithTexture(
        ResourceManager::getInstance().getTexture("drawable/textures/bg-room.jpg"));
    picture->setPosition(640, 384);
    backdrop->addChild(picture);
    mainScene().addChild(backdrop, 10000);
    auto bare = shoot("room-background");
    backdrop->removeFromParent();
    ASSERT_TRUE(bare);

    // A lantern's lit glass is amber, far redder than blue; the bricks and their warm light are not.
    constexpr int kGlassWarmth = 160; // red minus blue: the glass shows about 200, the lit bricks 120
    for (int seat : {0, 1}) {
        const engine::Rect name = room.getCard(seat).getNameLabel().getWorldBoundingBox();
        int lit = 0;
        for (float y = name.minY(); y <= name.maxY(); ++y)
            for (float x = name.minX(); x <= name.maxX(); ++x) {
                const engine::Color4B c = bare->at(x, y);
                lit += c.r - c.b > kGlassWarmth;
            }
        EXPECT_EQ(lit, 0) << "a lantern behind seat " << seat << "'s name";
    }
}

} // namespace
