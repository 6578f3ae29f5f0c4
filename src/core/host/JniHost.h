#pragma once
// JniHost: the Java host activity, reached through JNI. Each call finds the host class, looks the
// static method up by name and signature, passes its texts as Java strings and releases every local
// reference it made. A lookup that fails (no such class, no such method, a wrong signature) skips the
// call silently, clearing the Java exception the failure left pending; so does an exception thrown by
// the host method itself. No result is used.
//
// This file also exports the library's JNI entries: the load hook, which installs a JniHost on the
// host class named by the build (OREMARSH_HOST_CLASS), and that class's native onPurchase(boolean).
//
// Threads: call() runs on the caller's thread. A thread the JVM does not know yet (the socket's receive
// thread) is attached for the length of the call and detached again. The host class is found through
// the class loader that loaded it, kept from construction: FindClass on a thread the game attached
// itself searches only the system classes on Android.

#include "core/host/NativeHost.h"

#include <jni.h>
#include <string>

// The host activity's static methods, called through JNI.
class JniHost : public NativeHost {
public:
    // `className` in slash form ("com/brindlecove/oremarsh/AppActivity"); a setting, not user input.
    // Looks the class up now, on this thread, to keep its class loader; a class not found now is
    // looked up again at each call.
    JniHost(JavaVM* vm, std::string className);
    ~JniHost() override;
    JniHost(const JniHost&) = delete;
    JniHost& operator=(const JniHost&) = delete;

    void call(const HostMethod& method, std::span<const std::string> args) override;

private:
    void keepClassLoader(JNIEnv* env);
    // A local reference to the host class, or nullptr (with no exception pending).
    jclass findClass(JNIEnv* env) const;

    JavaVM* vm_;
    std::string className_;
    jobject loader_ = nullptr;      // global reference to the host class's loader, or nullptr
    jmethodID loadClass_ = nullptr; // ClassLoader.loadClass(String)
};
