#pragma once
// NativeHost: what stands behind Natives — the Java host activity on Android, trace events and a
// sandbox store on the desktop. Each game call is one static void method of the host class, all of
// whose arguments are texts; the table below names them once for every host.
//
// Not here: what the purchase result does once it is back (Natives::onPurchase) and choosing the host
// (Natives).
// Threads: call() runs on the thread that made the game call, main or socket receive thread.

#include <functional>
#include <span>
#include <string>
#include <string_view>

// One method of the host class.
struct HostMethod {
    static constexpr std::size_t kMaxArgs = 2;

    const char* name;                    // Java method name, also the trace's "method"
    const char* signature;               // JNI signature: one String argument for each arg name
    std::string_view argNames[kMaxArgs]; // names of the arguments in traces; unused ones empty

    std::size_t argCount() const { return argNames[0].empty() ? 0 : argNames[1].empty() ? 1 : 2; }
};

namespace host_methods {
inline constexpr HostMethod kShowPurchase{
    "showPurchase", "(Ljava/lang/String;Ljava/lang/String;)V", {"pack", "id"}};
inline constexpr HostMethod kShowIntertitial{"showIntertitial", "()V", {}};
inline constexpr HostMethod kTraceScene{"traceScene", "(Ljava/lang/String;)V", {"map"}};
inline constexpr HostMethod kTraceButton{"traceButton", "(Ljava/lang/String;)V", {"button"}};
inline constexpr HostMethod kShare{"share", "(Ljava/lang/String;Ljava/lang/String;)V", {"text", "url"}};
inline constexpr HostMethod kShowNotification{
    "showNotification", "(Ljava/lang/String;Ljava/lang/String;)V", {"text", "url"}};
} // namespace host_methods

// The receiver of the game's calls to its host.
class NativeHost {
public:
    virtual ~NativeHost() = default;
    // `args` holds method.argCount() texts (UTF-8). Never reports failure: a call the host cannot take
    // is dropped.
    virtual void call(const HostMethod& method, std::span<const std::string> args) = 0;

    // Where a host that answers purchases itself gives the end of one (Natives::setHost points it at
    // Natives::onPurchase before the host takes any call). The sink may be called from any thread.
    using PurchaseSink = std::function<void(bool success)>;
    void setPurchaseSink(PurchaseSink sink) { purchaseSink_ = std::move(sink); }

protected:
    const PurchaseSink& purchaseSink() const { return purchaseSink_; }

private:
    PurchaseSink purchaseSink_;
};
