#pragma once
// TestJvm: the one Java VM of the host tests' process, started on first use with -Xcheck:jni and the
// Java test hosts on its class path, and never destroyed (a process cannot start a second one). The
// thread that starts it (the test's main thread) stays attached and never returns to Java, so every
// local reference the bridge forgot would pile up there, and checked JNI says so.
//
//   auto host = TestJvm::loadHost();          // AppActivity loaded: the library's load hook has run
//   Natives::traceButton("Gift");
//   EXPECT_EQ(TestJvm::takeCalls(), std::vector<std::string>{"traceButton|Gift"});
//   EXPECT_EQ(TestJvm::takeMessages(), "");   // no checked-JNI warning since the last take
//
// Main thread only, except where noted.

#include <jni.h>
#include <memory>
#include <string>
#include <vector>

class NativeHost;

namespace testsupport {

// The test process's Java VM and the Java test host's records.
class TestJvm {
public:
    static constexpr const char* kHostClass = "com/brindlecove/oremarsh/AppActivity";
    static constexpr const char* kBareClass = "com/brindlecove/oremarsh/BareActivity";
    static constexpr const char* kMissingClass = "com/brindlecove/oremarsh/NoSuchActivity";

    static JavaVM* vm();
    static JNIEnv* env();
    // The host that loading AppActivity installed (its static block loads the game's library).
    static std::shared_ptr<NativeHost> loadHost();
    // The calls AppActivity recorded since the last take, "method|arg|arg", oldest first.
    static std::vector<std::string> takeCalls();
    // Runs AppActivity.answerPurchaseFromThread(success): onPurchase comes from a Java thread.
    static void answerPurchaseFromThread(bool success);
    // What the VM printed since the last take (checked-JNI warnings among it). Any thread.
    static std::string takeMessages();
};

} // namespace testsupport
