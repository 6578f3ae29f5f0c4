/*
 * Starts a Java VM inside the test process and exchanges calls with a Java host class through JNI.
 * The VM and the loaded host are function-local statics, created on first use and kept for the
 * whole run. Java calls go through a local frame that releases their references and turns an
 * exception into a test failure. The VM's printed output gathers in a string under a mutex, apart
 * from the calls the Java class records.
 */
#include "tests/host/TestJvm.h"

#include "core/Natives.h"

#include <cstdarg>
#include <cstdio>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <sstream>
#include <utility>

// The JVM allocates for good and frees nothing at exit; those blocks are not the game's leaks.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by name, hence the C linkage. Each line suppresses
    // leaks whose stack passes through that library.
    return "leak:libjvm.so\nleak:libjava.so\n";
}
// ThreadSanitizer runs take tests/tsan-suppressions.txt, which ignores the JVM's own lock-free work.

namespace testsupport {
namespace {

std::mutex messagesMutex;
std::string messages; // guarded by messagesMutex

// The VM's own printing (checked-JNI warnings included) comes here instead of the console.
jint JNICALL collectMessage(FILE*, const char* format, va_list args) {
    char line[2048];
    const int length = std::vsnprintf(line, sizeof line, format, args);
    // The VM may print from any of its threads. Text beyond 2047 characters is cut.
    std::lock_guard lock(messagesMutex);
    messages += line;
    return length;
}

JavaVM* startVm() {
    // The options hold bare pointers into these strings, so they need names that outlive the
    // creation call.
    std::string classPath = std::string("-Djava.class.path=") + OREMARSH_HOST_TEST_CLASSES;
    std::string checkJni = "-Xcheck:jni", heap = "-Xmx64m", hook = "vfprintf";
    JavaVMOption options[] = {{classPath.data(), nullptr},
                              {checkJni.data(), nullptr},
                              {heap.data(), nullptr},
                              {hook.data(), reinterpret_cast<void*>(&collectMessage)}};
    // JNI_FALSE makes an unknown option fail the start instead of being ignored.
    JavaVMInitArgs args{JNI_VERSION_1_8, static_cast<jint>(std::size(options)), options, JNI_FALSE};
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
    return vm;
}

// Runs `body` inside a local frame of its own, so the test's own references never pile up.
template <typename Body> void withLocalFrame(Body body) {
    JNIEnv* env = TestJvm::env();
    ASSERT_EQ(env->PushLocalFrame(16), JNI_OK);
    body(env);
    // Checked before the frame is popped; ExceptionDescribe also clears the exception, so later
    // JNI calls can go on.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        ADD_FAILURE() << "the Java test host threw";
    }
    env->PopLocalFrame(nullptr);
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

JavaVM* TestJvm::vm() {
    // A failed start is remembered too: no second attempt is made, and each later call reports the
    // failure again.
    static JavaVM* const vm = startVm();
    if (!vm) ADD_FAILURE() << "the JVM of " OREMARSH_HOST_TEST_CLASSES " did not start";
    return vm;
}

JNIEnv* TestJvm::env() {
    void* env = nullptr;
    if (vm()->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) ADD_FAILURE() << "the test thread is not attached";
    return static_cast<JNIEnv*>(env);
}

std::shared_ptr<NativeHost> TestJvm::loadHost() {
    // The class loads once per process, so its host is kept here: tests replace the installed one
    // and could not get it back by loading again.
    static const std::shared_ptr<NativeHost> loaded = [] {
        withLocalFrame([](JNIEnv* env) { EXPECT_NE(env->FindClass(kHostClass), nullptr); });
        return Natives::getHost();
    }();
    return loaded;
}

std::vector<std::string> TestJvm::takeCalls() {
    loadHost();
    std::string text;
    withLocalFrame([&](JNIEnv* env) {
        jclass host = env->FindClass(kHostClass);
        // Bytes instead of a Java string, because JNI's string functions use modified UTF-8, which
        // would alter an emoji or an embedded NUL.
        jmethodID take = env->GetStaticMethodID(host, "takeCalls", "()[B");
        auto bytes = static_cast<jbyteArray>(env->CallStaticObjectMethod(host, take));
        // Leaves only the lambda; the frame helper reports the exception and the result is an
        // empty list.
        if (env->ExceptionCheck()) return;
        text.resize(static_cast<std::size_t>(env->GetArrayLength(bytes)));
        env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()),
                                reinterpret_cast<jbyte*>(text.data()));
    });
    return splitLines(text);
}

void TestJvm::answerPurchaseFromThread(bool success) {
    loadHost();
    withLocalFrame([&](JNIEnv* env) {
        jclass host = env->FindClass(kHostClass);
        jmethodID answer = env->GetStaticMethodID(host, "answerPurchaseFromThread", "(Z)V");
        env->CallStaticVoidMethod(host, answer, static_cast<jboolean>(success));
    });
}

std::string TestJvm::takeMessages() {
    std::lock_guard lock(messagesMutex);
    return std::exchange(messages, {});
}

} // namespace testsupport
