#include "core/host/JniHost.h"

#include "core/Natives.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

namespace {

constexpr jint kJniVersion = JNI_VERSION_1_6; // what every JVM the game meets provides
constexpr char16_t kReplacementCharacter = 0xFFFD;

// Deletes a local reference when it goes out of scope.
template <typename T> class LocalRef {
public:
    LocalRef() = default;
    LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    LocalRef(LocalRef&& other) noexcept : env_(other.env_), ref_(std::exchange(other.ref_, nullptr)) {}
    LocalRef& operator=(LocalRef&& other) noexcept {
        std::swap(env_, other.env_);
        std::swap(ref_, other.ref_);
        return *this;
    }
    ~LocalRef() {
        if (ref_) env_->DeleteLocalRef(ref_);
    }
    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    JNIEnv* env_ = nullptr;
    T ref_ = nullptr;
};

// The calling thread's JNIEnv; a thread the JVM does not know is attached for the scope's length.
class ThreadEnv {
public:
    explicit ThreadEnv(JavaVM* vm) : vm_(vm) {
        void* env = nullptr;
        jint status = vm->GetEnv(&env, kJniVersion);
        if (status == JNI_EDETACHED) {
            attached_ = vm->AttachCurrentThread(&env, nullptr) == JNI_OK;
            status = attached_ ? JNI_OK : status;
        }
        env_ = status == JNI_OK ? static_cast<JNIEnv*>(env) : nullptr;
    }
    ~ThreadEnv() {
        if (attached_) vm_->DetachCurrentThread();
    }
    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;

    JNIEnv* operator->() const { return env_; }
    operator JNIEnv*() const { return env_; }

private:
    JavaVM* vm_;
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

// True when the JNI call that gave `result` failed; the exception it left pending is cleared.
bool failed(JNIEnv* env, const void* result) {
    if (result && !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// One code point of UTF-8 at the start of `text` and its length in bytes; a byte that starts no
// valid sequence (stray, truncated, overlong, a surrogate, beyond U+10FFFF) is one replacement.
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view text) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || text.size() < length) return {kReplacementCharacter, 1};
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return {kReplacementCharacter, 1};
        codePoint = codePoint << 6 | (byte(k) & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000}; // smallest code point per length
    if (codePoint < kShortest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return {kReplacementCharacter, 1};
    return {codePoint, length};
}

// The UTF-16 a Java string holds. NewStringUTF would want modified UTF-8, which texts from outside
// (a purchase id, a server's words) need not be.
std::u16string javaText(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto [codePoint, length] = decodeUtf8(text.substr(i));
        i += length;
        if (codePoint < 0x10000) {
            units.push_back(static_cast<char16_t>(codePoint));
        } else {
            codePoint -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        }
    }
    return units;
}

// A new Java string, or nullptr (no exception pending) when it cannot be made.
jstring newJavaString(JNIEnv* env, std::string_view text) {
    const std::u16string units = javaText(text);
    if (units.size() > static_cast<std::size_t>(std::numeric_limits<jsize>::max())) return nullptr;
    jstring string =
        env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    return failed(env, string) ? nullptr : string;
}

} // namespace

JniHost::JniHost(JavaVM* vm, std::string className) : vm_(vm), className_(std::move(className)) {
    ThreadEnv env(vm_);
    if (env) keepClassLoader(env);
}

JniHost::~JniHost() {
    if (!loader_) return;
    ThreadEnv env(vm_);
    if (env) env->DeleteGlobalRef(loader_);
}

void JniHost::keepClassLoader(JNIEnv* env) {
    LocalRef<jclass> host(env, env->FindClass(className_.c_str()));
    if (failed(env, host.get())) return;
    LocalRef<jclass> classClass(env, env->GetObjectClass(host.get()));
    jmethodID getClassLoader =
        env->GetMethodID(classClass.get(), "getClassLoader", "()Ljava/lang/ClassLoader;");
    if (failed(env, getClassLoader)) return;
    LocalRef<jobject> loader(env, env->CallObjectMethod(host.get(), getClassLoader));
    if (failed(env, loader.get())) return; // the boot loader: FindClass finds its classes on any thread
    LocalRef<jclass> loaderClass(env, env->FindClass("java/lang/ClassLoader"));
    if (failed(env, loaderClass.get())) return;
    jmethodID loadClass =
        env->GetMethodID(loaderClass.get(), "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    if (failed(env, loadClass)) return;
    loader_ = env->NewGlobalRef(loader.get());
    loadClass_ = loader_ ? loadClass : nullptr;
}

jclass JniHost::findClass(JNIEnv* env) const {
    if (!loader_) {
        jclass host = env->FindClass(className_.c_str());
        return failed(env, host) ? nullptr : host;
    }
    std::string binaryName = className_;
    std::replace(binaryName.begin(), binaryName.end(), '/', '.');
    LocalRef<jstring> name(env, newJavaString(env, binaryName));
    if (!name) return nullptr;
    auto host = static_cast<jclass>(env->CallObjectMethod(loader_, loadClass_, name.get()));
    return failed(env, host) ? nullptr : host;
}

void JniHost::call(const HostMethod& method, std::span<const std::string> args) {
    assert(args.size() == method.argCount() && "a host call with the wrong number of texts");
    if (args.size() != method.argCount()) return;
    ThreadEnv env(vm_);
    if (!env) return;
    LocalRef<jclass> host(env, findClass(env));
    if (!host) return;
    jmethodID id = env->GetStaticMethodID(host.get(), method.name, method.signature);
    if (failed(env, id)) return;
    std::array<LocalRef<jstring>, HostMethod::kMaxArgs> strings;
    std::array<jvalue, HostMethod::kMaxArgs> values{};
    for (std::size_t i = 0; i < args.size(); ++i) {
        strings[i] = LocalRef<jstring>(env, newJavaString(env, args[i]));
        if (!strings[i]) return;
        values[i].l = strings[i].get();
    }
    env->CallStaticVoidMethodA(host.get(), id, values.data());
    if (env->ExceptionCheck()) env->ExceptionClear(); // what the host method threw ends with the call
}

// --- the library's JNI entries ---

#define OREMARSH_JNI_PASTE(prefix, method) prefix##_##method
#define OREMARSH_JNI_ENTRY(prefix, method) OREMARSH_JNI_PASTE(prefix, method)

// The host activity's `private static native void onPurchase(boolean success)`. Any thread.
extern "C" JNIEXPORT void JNICALL OREMARSH_JNI_ENTRY(OREMARSH_HOST_JNI_PREFIX, onPurchase)(JNIEnv*, jclass,
                                                                                           jboolean success) {
    Natives::onPurchase(success == JNI_TRUE);
}

#ifdef __ANDROID__
// liboremarsh.so, loaded by the host activity's System.loadLibrary("oremarsh").
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    Natives::setHost(std::make_shared<JniHost>(vm, OREMARSH_HOST_CLASS));
    return kJniVersion;
}
#else
// Linked into a program that starts a JVM itself: System.loadLibrary("oremarsh") finds the library
// built in through this name, and such a library must ask for JNI 1.8 at least.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad_oremarsh(JavaVM* vm, void*) {
    Natives::setHost(std::make_shared<JniHost>(vm, OREMARSH_HOST_CLASS));
    return JNI_VERSION_1_8;
}
#endif
