#pragma once
// System: the two things the game asks of the desktop: open an address in the system browser (or mail
// program), and quit.
//
// Only http:, https: and mailto: addresses are opened (scheme case ignored); anything else, an address
// with a control character or a space before its scheme, is refused. An accepted address is handed to
// "xdg-open" as one argument of posix_spawnp: no shell ever reads it. Every accepted address is traced
// as "url" {address}. Launching is off until the program switches it on (windowed runs): headless runs
// and tests only trace the address.
// What it does not do: wait for the browser, or report whether it managed to show the page.
// Main thread only; a launched opener is reaped by a short-lived thread of its own.

#include <string>

namespace engine {

// Desktop services: opening addresses, ending the program.
class System {
public:
    // False when the address is refused or, with launching on, the opener could not be started.
    static bool openUrl(const std::string& address);
    static bool isOpenableUrl(const std::string& address);

    static void setLaunchEnabled(bool enabled);
    static bool isLaunchEnabled();

    // Asks the director to end the main loop after the current frame.
    static void quit();
};

} // namespace engine
