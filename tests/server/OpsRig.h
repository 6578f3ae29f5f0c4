#pragma once
// The operator's side of a real oremarsh-server process, for the program tests of its metrics, health,
// logs and console: the program started with an operator's port, its standard error kept in a file,
// HTTP against its three ports, and a headless Chromium that loads a page of it. Test thread only;
// every wait is bounded.

#include "tests/server/ServerRig.h"

#include <filesystem>
#include <httplib.h>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace servertest {

// One oremarsh-server process with --metrics-port 0.
class OpsServerProcess {
public:
    // Starts the program with its data under `folder` and `options` besides; check started().
    OpsServerProcess(const std::filesystem::path& folder, const std::vector<std::string>& options);
    ~OpsServerProcess();
    OpsServerProcess(const OpsServerProcess&) = delete;
    OpsServerProcess& operator=(const OpsServerProcess&) = delete;

    // Empty once the ports line came; else what went wrong.
    const std::string& failure() const { return failure_; }
    int webPort() const { return webPort_; }
    int gamePort() const { return gamePort_; }
    int metricsPort() const { return metricsPort_; }
    std::filesystem::path database() const { return folder_ / "data" / "oremarsh.db"; }
    // SIGTERM and a bounded wait: the exit status, -1 when it did not end in time (it is then killed).
    int stop();
    // What it wrote on standard error so far.
    std::string log() const;

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    std::string failure_;
    int webPort_ = 0, gamePort_ = 0, metricsPort_ = 0;
    std::optional<int> status_;
};

// A registered account's session token, through the web API.
std::string registerAndLogIn(httplib::Client& web, const std::string& name, const std::string& password);
std::string gameLogin(const std::string& name, const std::string& token);

// The value of the sample `series` (a name with its labels as the text format writes them, e.g.
// `oremarsh_rooms{state="open"}`) in a metrics page; nothing when it is not there.
std::optional<double> sampleOf(const std::string& page, const std::string& series);

// What `program` (found on PATH) writes on standard output when given `input` on standard input, and
// its exit status; status -1 when it could not start or did not end within kWaitLimit.
struct ToolRun {
    int status = -1;
    std::string output;
};
ToolRun runTool(const std::vector<std::string>& command, const std::string& input = "");

// `url` loaded in a fresh headless Chromium, its scripts run for a few seconds of page time: the DOM.
ToolRun chromiumDom(const std::string& url, const std::filesystem::path& profile);
} // namespace servertest
