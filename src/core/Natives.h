#pragma once
// Natives: the game's calls to the host activity (store purchase, interstitial advertisement, usage
// traces, sharing, notifications) and the host's one call back, the end of a store purchase.
//
// Every call goes to the installed NativeHost: on Android the JniHost that the library installs when
// the host activity loads it, elsewhere the DesktopHost (trace events and a sandbox store), which is
// also the host before any other is installed. Nothing waits for the host and no result comes back,
// except the purchase result through onPurchase.
//
// Threads: the calls run on the caller's thread (traceButton on the socket's receive thread for shop
// results, the rest on the main thread). onPurchase may come from any thread: it hands the result to
// the purchase listener (the main scene's, which only arms a check that the next frame picks up).

#include "core/host/NativeHost.h"

#include <functional>
#include <memory>
#include <string>

// Static entry points of the host bridge.
class Natives {
public:
    // `pack` the pack number 1-4 as decimal text; the host runs the store and later calls onPurchase.
    static void showPurchase(const std::string& pack, const std::string& purchaseId);
    // The host may show a full-screen advertisement; nothing waits for it.
    static void showIntertitial();
    // showIntertitial with a chance of one half: a draw from the game's one random source
    // (std::rand, seeded with 0 at start) modulo 100 that is 50 or more.
    static void showIntertitialByChance();
    // `map` the practice map number as decimal text.
    static void traceScene(const std::string& map);
    static void traceButton(const std::string& name);
    static void share(const std::string& text, const std::string& url);
    static void showNotification(const std::string& text, const std::string& url);

    // The store purchase has ended. Any thread. A result with no listener has no purchase to belong to
    // and is dropped.
    static void onPurchase(bool success);
    // Who hears purchase results: the main scene installs itself while it lives; empty removes it.
    // Any thread; the listener runs on the thread of the result.
    static void setPurchaseListener(std::function<void(bool success)> listener);

    // Every later call goes to `host`; nullptr puts the default desktop host back. Any thread: a call
    // already under way finishes on the host it started with.
    static void setHost(std::shared_ptr<NativeHost> host);
    static std::shared_ptr<NativeHost> getHost();
};
