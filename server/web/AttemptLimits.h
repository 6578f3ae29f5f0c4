#pragma once
// AttemptLimits: how often one name or one address may fail to log in, and how many registrations an
// address may make, counted in the store so that a restart does not reset them.
//
// Logins: each failed login (a wrong password, or a name nobody has) counts once for the name and once
// for the peer address. After `accountFailures` failures of a name, or `addressFailures` from an
// address, every login there waits: 1 s after that failure, doubling with each failure after it, up to
// 15 minutes. A login while it waits is answered "over the limit" without its password being checked,
// and does not count. A success clears its name's failures (not its address's: an attacker with an
// account of their own could otherwise clear them between guesses). Failures are forgotten a day after
// the last.
//
// Registrations: at most `registrationsPerHour` from one address in any hour, each one counted whether
// it made an account or found the name taken (so names cannot be listed that way either).
//
// Any thread; each call is one or two store calls.

#include <chrono>
#include <string>

namespace server {

class Store;

// The numbers the limits are set with (the server's options).
struct AccountLimits {
    int accountFailures = 5;       // failed logins of one name before the waits begin
    int addressFailures = 20;      // failed logins from one address before the waits begin; 0: no limit
    int registrationsPerHour = 10; // from one address; 0: no limit
};

// Failed logins and registrations, counted per name and per address in the store.
class AttemptLimits {
public:
    using Clock = std::chrono::system_clock;
    static constexpr std::chrono::milliseconds kFirstWait{1000};
    static constexpr std::chrono::milliseconds kLongestWait{15 * 60 * 1000};
    static constexpr std::chrono::hours kMemory{24}; // failures are forgotten this long after the last
    static constexpr std::chrono::hours kRegistrationWindow{1};

    AttemptLimits(Store& store, AccountLimits limits) : store_(store), limits_(limits) {}

    // True while a login of `name` from `address` has to wait.
    bool loginWaits(const std::string& name, const std::string& address, Clock::time_point now);
    void loginFailed(const std::string& name, const std::string& address, Clock::time_point now);
    void loginSucceeded(const std::string& name);
    // Counts a registration from `address`; false, and nothing counted, when the hour's are used up.
    bool admitRegistration(const std::string& address, Clock::time_point now);

    // How long logins wait after `failures` failures when `free` are allowed (0 below that).
    static std::chrono::milliseconds waitAfter(int failures, int free);

private:
    bool waits(const std::string& key, int free, Clock::time_point now);

    Store& store_;
    AccountLimits limits_;
};

} // namespace server
