#pragma once
// The operator console's two pages: the password form, and the console itself (plain HTML and a
// little JavaScript, no outside resources). The console draws what it reads from /metrics and
// /console/state; names reach the page only through textContent, never as markup.

#include <string_view>

namespace server {

std::string_view consoleLoginPage();
std::string_view consolePage();

} // namespace server
