/*
 * Vets an address, traces it and, when launching is on, hands it to a child process that a
 * detached thread waits for. The vetting comes first, so a refused address is neither traced nor
 * launched. Failures found on the calling thread and on the waiting thread take the same path
 * back, through the director's main-thread queue.
 */
#include "engine/platform/System.h"

#include "engine/director/Director.h"
#include "engine/platform/Trace.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace engine {

namespace {

constexpr const char* kOpener = "xdg-open";
constexpr const char* kOpenableSchemes[] = {"http", "https", "mailto"};

std::atomic<bool> launchEnabled{false};

// Taking the byte as unsigned keeps UTF-8 bytes (0x80 and up) out of the first test; as negative
// chars they would count as controls.
bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Queued even when called on the main thread, so the callback never runs inside openUrl. An empty
// callback posts nothing.
void reportFailure(System::OpenFailed onFailed) {
    if (onFailed) Director::getInstance().runOnMainThread(std::move(onFailed));
}

bool launch(const std::string& address, System::OpenFailed onFailed) {
    std::string program = kOpener;
    std::string argument = address;
    // argv needs writable char pointers, hence the local copies; the child has its own once the
    // spawn returns.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, kOpener, nullptr, nullptr, argv, environ) != 0) {
        reportFailure(std::move(onFailed));
        return false;
    }
    // Waiting for the opener off the main thread keeps it from lingering as a zombie, and hears its
    // verdict.
    std::thread([child, onFailed = std::move(onFailed)]() mutable {
        const auto started = std::chrono::steady_clock::now();
        // Stays 0 if waitpid fails for another reason than EINTR, which then reads as success.
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // Death by a signal counts as giving up too. Exit status 3 after 2 seconds is reported,
        // after 12 seconds it is not.
        const bool gaveUp = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        if (gaveUp && std::chrono::steady_clock::now() - started < std::chrono::seconds(System::kOpenerVerdictSeconds))
            reportFailure(std::move(onFailed));
    }).detach();
    return true;
}

} // namespace

bool System::isOpenableUrl(const std::string& address) {
    const std::size_t colon = address.find(':');
    // "mailto:" is refused, since nothing follows its colon.
    if (colon == std::string::npos || colon + 1 == address.size()) return false;
    if (std::any_of(address.begin(), address.end(), isControl)) return false;
    const std::string scheme = lowerCase(address.substr(0, colon));
    return std::find(std::begin(kOpenableSchemes), std::end(kOpenableSchemes), scheme) !=
           std::end(kOpenableSchemes);
}

bool System::openUrl(const std::string& address, OpenFailed onFailed) {
    if (!isOpenableUrl(address)) {
        reportFailure(std::move(onFailed));
        return false;
    }
    Trace::emit("url", {{"address", address}});
    // With launching off this returns true and onFailed is dropped uncalled.
    return !launchEnabled.load() || launch(address, std::move(onFailed));
}

void System::setLaunchEnabled(bool enabled) {
    launchEnabled.store(enabled);
}
bool System::isLaunchEnabled() {
    return launchEnabled.load();
}

void System::quit() {
    Director::getInstance().end();
}

} // namespace engine
