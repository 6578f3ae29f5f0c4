#pragma once
// DesktopHost: the host of the desktop program and of the tests. Every call becomes a "host" trace
// event carrying the method and its arguments by name; showPurchase also runs a sandbox store that
// answers through the purchase sink about a second later, approving or declining as it was told.
//
// Not here: real advertisements, payments, sharing or notifications.
// Threads: call() may come from any thread; the store's answer is counted down in frames and given on
// the main thread (so it waits while the game is in the background, like a store screen would).

#include "core/host/NativeHost.h"

// What the sandbox store answers to every purchase.
enum class StoreAnswer { Approve, Decline };

// Trace events for the host calls, and the sandbox store.
class DesktopHost : public NativeHost {
public:
    static constexpr int kStoreAnswerFrames = 60; // 1 s at 60 frames a second

    explicit DesktopHost(StoreAnswer answer) : answer_(answer) {}
    void call(const HostMethod& method, std::span<const std::string> args) override;

private:
    StoreAnswer answer_;
};
