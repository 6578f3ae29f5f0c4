// Natives: the game's calls to the host activity and its purchase result (see Natives.h).

#include "core/Natives.h"

#include "core/Guarded.h"
#include "core/host/DesktopHost.h"

#include <array>
#include <cstdlib>

namespace {

// The sink is set before the host is stored, so no call can reach a host that has nowhere to send
// its purchase answer. `host` must not be null; setHost checks that first.
std::shared_ptr<NativeHost> withSink(std::shared_ptr<NativeHost> host) {
    host->setPurchaseSink(&Natives::onPurchase);
    return host;
}

std::shared_ptr<NativeHost> defaultHost() {
    return withSink(std::make_shared<DesktopHost>(StoreAnswer::Approve));
}

// A function-local static is built on first use, so a call made during another file's static
// initialization still finds the default host.
Guarded<std::shared_ptr<NativeHost>>& installedHost() {
    static Guarded<std::shared_ptr<NativeHost>> host{defaultHost()};
    return host;
}

Guarded<std::function<void(bool)>>& purchaseListener() {
    static Guarded<std::function<void(bool)>> listener;
    return listener;
}

// The host is copied out of its guard first, so no lock is held while it works.
template <std::size_t N> void callHost(const HostMethod& method, std::array<std::string, N> args) {
    // Hosts size their argument storage by kMaxArgs, so a call with a third text stops the build
    // here.
    static_assert(N <= HostMethod::kMaxArgs);
    // The copied shared_ptr keeps this host alive until call() returns, even if setHost replaces
    // it meanwhile.
    if (auto host = installedHost().get()) host->call(method, args);
}

} // namespace

void Natives::showPurchase(const std::string& pack, const std::string& purchaseId) {
    // The order of the texts must match the method's argNames, here "pack" then "id", because
    // hosts pair them by position.
    callHost<2>(host_methods::kShowPurchase, {pack, purchaseId});
}

void Natives::showIntertitial() {
    callHost<0>(host_methods::kShowIntertitial, {});
}

void Natives::showIntertitialByChance() {
    constexpr int kChanceFrom = 50; // of 100
    // The remainder runs from 0 to 99: 49 shows nothing, 50 shows the advertisement.
    if (std::rand() % 100 >= kChanceFrom) showIntertitial();
}

void Natives::traceScene(const std::string& map) {
    callHost<1>(host_methods::kTraceScene, {map});
}

void Natives::traceButton(const std::string& name) {
    callHost<1>(host_methods::kTraceButton, {name});
}

void Natives::share(const std::string& text, const std::string& url) {
    callHost<2>(host_methods::kShare, {text, url});
}

void Natives::showNotification(const std::string& text, const std::string& url) {
    callHost<2>(host_methods::kShowNotification, {text, url});
}

void Natives::onPurchase(bool success) {
    // Copied out of its guard first, so no lock is held while the listener works.
    if (auto listener = purchaseListener().get()) listener(success);
}

void Natives::setPurchaseListener(std::function<void(bool)> listener) {
    purchaseListener().set(std::move(listener));
}

void Natives::setHost(std::shared_ptr<NativeHost> host) {
    // Null builds a new approving DesktopHost; an earlier default is not brought back.
    installedHost().set(host ? withSink(std::move(host)) : defaultHost());
}

std::shared_ptr<NativeHost> Natives::getHost() {
    return installedHost().get();
}
