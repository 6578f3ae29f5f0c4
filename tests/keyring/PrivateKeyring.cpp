#include "tests/keyring/PrivateKeyring.h"

#include <csignal>
#include <gio/gio.h>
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

constexpr const char* kService = "org.freedesktop.secrets";
constexpr const char* kServicePath = "/org/freedesktop/secrets";
constexpr const char* kServiceInterface = "org.freedesktop.Secret.Service";
// gnome-keyring's own interface for unlocking with the password given, where a desktop would prompt.
constexpr const char* kMasterInterface = "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface";
constexpr int kCallTimeoutMs = 5000;

// One method call of the Secret Service on this process's session bus; the reply (to be unreffed),
// or nullptr with the reason in `problem`. Takes `arguments` (a floating reference).
GVariant* callService(const char* interface, const char* method, GVariant* arguments, const char* replyType,
                      std::string& problem) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    GVariant* reply = nullptr;
    if (bus) {
        reply = g_dbus_connection_call_sync(bus, kService, kServicePath, interface, method, arguments,
                                            G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                            nullptr, &error);
        g_object_unref(bus);
    } else {
        g_variant_unref(g_variant_ref_sink(arguments));
    }
    if (error) {
        problem = std::string(method) + ": " + error->message;
        g_error_free(error);
    }
    return reply;
}

// The object path of the default collection; "" with the reason in `problem`.
std::string defaultCollection(std::string& problem) {
    GVariant* reply = callService(kServiceInterface, "ReadAlias", g_variant_new("(s)", "default"), "(o)", problem);
    if (!reply) return "";
    const gchar* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    std::string collection = path;
    g_variant_unref(reply);
    return collection;
}

} // namespace

bool PrivateKeyring::lockDefaultCollection() {
    const std::string collection = defaultCollection(lastError_);
    if (collection.empty()) return false;
    const gchar* paths[] = {collection.c_str(), nullptr};
    GVariant* reply = callService(kServiceInterface, "Lock", g_variant_new("(^ao)", paths), "(aoo)", lastError_);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

bool PrivateKeyring::unlockDefaultCollection() {
    const std::string collection = defaultCollection(lastError_);
    if (collection.empty()) return false;
    // A "plain" session: the password travels as it is, over our own private bus.
    GVariant* opened = callService(kServiceInterface, "OpenSession",
                                   g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)", lastError_);
    if (!opened) return false;
    GVariant* output = nullptr;
    const gchar* session = nullptr;
    g_variant_get(opened, "(v&o)", &output, &session);
    const std::string sessionPath = session;
    g_variant_unref(output);
    g_variant_unref(opened);
    const std::string password = kUnlockPassword;
    GVariant* secret = g_variant_new(
        "(o@ay@ays)", sessionPath.c_str(), g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, nullptr, 0, 1),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password.data(), password.size(), 1), "text/plain");
    GVariant* reply = callService(kMasterInterface, "UnlockWithMasterPassword",
                                  g_variant_new("(o@(oayays))", collection.c_str(), secret), "()", lastError_);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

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
