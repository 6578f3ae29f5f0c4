#pragma once
// System: the two things the game asks of the desktop: open an address in the system browser (or mail
// program), and quit.
//
// Only http:, https: and mailto: addresses are opened (scheme case ignored); anything else, an address
// with a control character or a space before its scheme, is refused. An accepted address is handed to
// "xdg-open" as one argument of posix_spawnp: no shell ever reads it. Every accepted address is traced
// as "url" {address}. Launching is off until the program switches it on (windowed runs): headless runs
// and tests only trace the address.
// Failure: the caller may give what to do when the desktop could not open the address — it was
// refused, the opener could not be started (no xdg-open), or the opener gave up (no browser or mail
// program: a failure status within kOpenerVerdictSeconds). That runs on the main thread, from a later
// frame, at most once. An opener that runs longer is taken to have handed the address over (xdg-open
// may wait for the browser it started): nothing is reported then, success or not.
// Main thread only; a launched opener is reaped by a short-lived thread of its own, which posts the
// failure to the main thread.

#include <functional>
#include <string>

namespace engine {

// Desktop services: opening addresses, ending the program.
class System {
public:
    static constexpr int kOpenerVerdictSeconds = 10;
    // Main thread; see the header comment.
    using OpenFailed = std::function<void()>;

    // False when the address is refused or, with launching on, the opener could not be started.
    static bool openUrl(const std::string& address, OpenFailed onFailed = {});
    static bool isOpenableUrl(const std::string& address);

    static void setLaunchEnabled(bool enabled);
    static bool isLaunchEnabled();

    // Asks the director to end the main loop after the current frame.
    static void quit();
};

} // namespace engine
