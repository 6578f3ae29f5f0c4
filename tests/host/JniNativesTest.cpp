// The Android host bridge against a real JVM: calls reach the Java host class with their texts, a
// host that lacks a method is skipped without a trace of the failure, no local reference is left
// behind, threads the JVM does not know are attached for the call, and the host's purchase result
// from a Java thread arms the main scene's purchase check.

#include "core/DataHolder.h"
#include "core/Natives.h"
#include "core/SettingsKeys.h"
#include "core/host/JniHost.h"
#include "engine/platform/Settings.h"
#include "scene/MainScene.h"
#include "tests/host/TestJvm.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using testsupport::TestJvm;

// Every call of the bridge once, with texts a host must get intact.
void callEveryMethod() {
    Natives::showPurchase("2", "order-7");
    Natives::showIntertitial();
    Natives::traceScene("12");
    Natives::traceButton("Gift");
    Natives::share("Can you beat me? Tiền vàng 🪙", "https://store.example/oremarsh");
    Natives::showNotification("Please update the new version", "https://store.example/update");
}

const std::vector<std::string> kEveryMethodCalls = {
    "showPurchase|2|order-7",
    "showIntertitial",
    "traceScene|12",
    "traceButton|Gift",
    "share|Can you beat me? Tiền vàng 🪙|https://store.example/oremarsh",
    "showNotification|Please update the new version|https://store.example/update",
};

class JniNativesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Natives::setHost(TestJvm::loadHost());
        TestJvm::takeCalls();
        TestJvm::takeMessages();
    }
    void TearDown() override {
        EXPECT_EQ(TestJvm::takeMessages(), "") << "the JVM complained (a leak or an exception left pending)";
        Natives::setHost(nullptr);
    }
    static void useHostClass(const char* className) {
        Natives::setHost(std::make_shared<JniHost>(TestJvm::vm(), className));
    }
};

TEST_F(JniNativesTest, LoadingTheLibraryInstallsTheHostAndEveryCallArrives) {
    ASSERT_NE(dynamic_cast<JniHost*>(TestJvm::loadHost().get()), nullptr);
    callEveryMethod();
    EXPECT_EQ(TestJvm::takeCalls(), kEveryMethodCalls);
}

TEST_F(JniNativesTest, TextThatIsNotUtf8ArrivesWithReplacementCharacters) {
    Natives::traceButton("Bomb\xff"); // a stray byte
    Natives::traceButton("\xc3(");    // a sequence cut short
    Natives::traceButton("\xed\xa0\x80"
                         "x");                    // an encoded surrogate
    Natives::traceButton(std::string("a\0b", 3)); // an embedded NUL stays a character
    EXPECT_EQ(TestJvm::takeCalls(), (std::vector<std::string>{"traceButton|Bomb\uFFFD", "traceButton|\uFFFD(",
                                                              "traceButton|\uFFFD\uFFFD\uFFFDx",
                                                              std::string("traceButton|a\0b", 15)}));
}

TEST_F(JniNativesTest, ManyCallsOnOneThreadLeaveNoLocalReference) {
    // The test thread never returns to Java: a reference one call forgot would still be counted at
    // the next, and checked JNI warns past 32.
    for (int round = 0; round < 50; ++round)
        callEveryMethod();
    EXPECT_EQ(TestJvm::takeCalls().size(), 50 * kEveryMethodCalls.size());
}

TEST_F(JniNativesTest, ACallTheHostCannotTakeIsSkippedSilently) {
    for (const char* className : {TestJvm::kMissingClass, TestJvm::kBareClass}) {
        useHostClass(className);
        for (int round = 0; round < 20; ++round)
            callEveryMethod();
        EXPECT_EQ(TestJvm::takeMessages(), "") << className;
    }
    EXPECT_TRUE(TestJvm::takeCalls().empty());
    // Nothing is left pending: the next call on a good host goes through.
    Natives::setHost(TestJvm::loadHost());
    Natives::traceButton("Clover");
    EXPECT_EQ(TestJvm::takeCalls(), std::vector<std::string>{"traceButton|Clover"});
}

TEST_F(JniNativesTest, ThreadsTheJvmDoesNotKnowAreAttachedForTheCallOnly) {
    constexpr int kThreads = 4, kCallsEach = 25;
    std::vector<std::thread> threads;
    std::vector<int> stillAttached(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &stillAttached] {
            for (int i = 0; i < kCallsEach; ++i) {
                Natives::traceButton("Strength");
                void* env = nullptr;
                stillAttached[t] += TestJvm::vm()->GetEnv(&env, JNI_VERSION_1_6) != JNI_EDETACHED;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(stillAttached, std::vector<int>(kThreads, 0));
    EXPECT_EQ(TestJvm::takeCalls(), std::vector<std::string>(kThreads * kCallsEach, "traceButton|Strength"));
}

// The purchase result needs the game: the main scene owns the check it arms.
class JniNativesPurchaseTest : public testsupport::GameFixture {
protected:
    void TearDown() override {
        EXPECT_EQ(TestJvm::takeMessages(), "");
        Natives::setHost(nullptr);
        GameFixture::TearDown();
    }
};

TEST_F(JniNativesPurchaseTest, AResultFromAJavaThreadArmsThePurchaseCheck) {
    TestJvm::loadHost();
    TestJvm::answerPurchaseFromThread(true); // no main scene yet: nothing to arm, nothing breaks
    boot();
    auto& store = engine::Settings::getInstance();
    struct Case {
        bool success;
        const char* purchase;
        const char* storedAfter; // "purchase_id" once the next frame has run
    };
    for (const Case& c : {Case{false, "order-1", ""}, Case{true, "order-2", "order-2"}}) {
        DataHolder::_purchaseID.set(c.purchase);
        DataHolder::_purchaseMoney = 3;
        TestJvm::answerPurchaseFromThread(c.success);
        EXPECT_EQ(mainScene()._checkPurchase.load(), c.success) << c.purchase;
        step();
        EXPECT_FALSE(mainScene()._checkPurchase.load()) << c.purchase;
        EXPECT_EQ(store.getStringForKey(settings::kPurchaseId, ""), c.storedAfter) << c.purchase;
    }
}

} // namespace
