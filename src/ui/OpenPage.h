#pragma once
// openPage: hands a web or mail address to the desktop and, when the desktop cannot open it (no
// opener, no browser or mail program), tells the player with a toast that names it.
// Main thread only; the toast comes from a later frame.

#include <string>

// `shownAs` is how the toast names the address (a mail address rather than its mailto: form).
void openPage(const std::string& address, const std::string& shownAs);
inline void openPage(const std::string& address) {
    openPage(address, address);
}
