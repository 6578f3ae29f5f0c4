// The multi-part texts that requests carry under "d".
#include "common/net/RequestTexts.h"

#include <gtest/gtest.h>

namespace {

TEST(RequestTextsTest, ShotText) {
    // With nothing caught the list part is the word null, not an empty tail.
    EXPECT_EQ(shotText(-35, {}), "-35`null");
    EXPECT_EQ(shotText(12, {{"e3", 412.5f}, {"j0", 530.25f}}), "12`e3,412.500000:j0,530.250000:");
    // 0.1f is not exactly 0.1; six decimals round the difference away.
    EXPECT_EQ(shotText(0, {{"a1", 0.1f}}), "0`a1,0.100000:");
}

TEST(RequestTextsTest, ShoppingText) {
    EXPECT_EQ(shoppingText(2, true, false, false), "2`true`false`false");
    EXPECT_EQ(shoppingText(0, false, true, true), "0`false`true`true");
}

TEST(RequestTextsTest, TntTableText) {
    // Colons only separate groups here, whereas in a shot text each object ends with one.
    EXPECT_EQ(tntTableText({{"j0", "e3", "e5"}, {"j1"}}), "j0,e3,e5:j1");
    EXPECT_EQ(tntTableText({{"j4"}}), "j4");
}

} // namespace
