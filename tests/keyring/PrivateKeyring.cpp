#include "tests/keyring/PrivateKeyring.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace testsupport {

namespace {

constexpr const char* kUnlockPassword = "keyring-test-pw";

// Runs `command` through the shell and returns what it wrote on stdout.
std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        ::pclose(pipe);
    }
    return text;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

PrivateKeyring::PrivateKeyring() {
    std::filesystem::permissions(runtime_.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // --fork returns once the bus listens; it prints its address and then its process id.
    const std::string started =
        output(environment() + " dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null");
    const auto newline = started.find('\n');
    if (newline == std::string::npos) {
        problem_ = "dbus-daemon did not start (is the dbus-daemon package installed?)";
        return;
    }
    address_ = started.substr(0, newline);
    busPid_ = static_cast<pid_t>(std::atoi(started.c_str() + newline + 1));
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    // Creates the default collection, unlocked with the password it reads; the first keyring call
    // finds the daemon on the bus (or has the bus start it, which joins this one).
    const std::string unlock = "printf %s " + quoted(kUnlockPassword) + " | " + environment() +
                               " gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1";
    if (std::system(unlock.c_str()) != 0) problem_ = "gnome-keyring-daemon did not start";
}

PrivateKeyring::~PrivateKeyring() {
    if (busPid_ > 0) ::kill(busPid_, SIGTERM);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

std::string PrivateKeyring::environment() const {
    std::string env =
        "env HOME=" + quoted(home_.path().string()) + " XDG_RUNTIME_DIR=" + quoted(runtime_.path().string());
    if (!address_.empty()) env += " DBUS_SESSION_BUS_ADDRESS=" + quoted(address_);
    return env;
}

std::string PrivateKeyring::lookupFromOutside(const std::string& attributes) const {
    return output(environment() + " secret-tool lookup " + attributes + " 2>/dev/null");
}

} // namespace testsupport
