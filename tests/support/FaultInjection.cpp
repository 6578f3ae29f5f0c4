/*
 * Kills a forked child at a chosen file step of a save and reads from a pipe which step that was.
 * The child's fault hook counts steps, writes the current one as a byte and raises SIGKILL. The
 * parent judges each round by that byte together with the wait status, so it can tell a planned
 * kill, a finished save and a broken child apart.
 */
#include "tests/support/FaultInjection.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

using engine::safe_file::Step;

constexpr int kMaxRounds = 1000; // far more steps than any save makes: a bound against a runaway loop

// The child's side of round `round`: the hook tells the parent the step, then kills the process.
[[noreturn]] void runChild(const std::function<void()>& save, int round, int reportFd) {
    int seen = 0;
    engine::safe_file::setFaultHook([&seen, round, reportFd](Step step) {
        if (++seen == round) {
            const auto code = static_cast<unsigned char>(step);
            // A written byte stays in the pipe after its writer dies. Exit code 3 is neither
            // success nor a SIGKILL, so the parent reports a failure.
            if (::write(reportFd, &code, 1) != 1) ::_exit(3);
            ::raise(SIGKILL);
        }
        return 0;
    });
    save();
    ::_exit(0);
}

} // namespace

std::vector<Step> killAtEveryStep(const std::function<void()>& save,
                                  const std::function<void(Step)>& afterKill) {
    std::vector<Step> killedAt;
    for (int round = 1; round <= kMaxRounds; ++round) {
        int report[2];
        if (::pipe(report) != 0) return ADD_FAILURE() << "pipe failed", killedAt;
        const pid_t child = ::fork();
        if (child < 0) return ADD_FAILURE() << "fork failed", killedAt;
        if (child == 0) {
            ::close(report[0]);
            runChild(save, round, report[1]);
        }
        ::close(report[1]);
        unsigned char code = 0;
        // The parent's write end is closed by now, so a child that exits without reporting gives
        // end of file here instead of blocking the read.
        const bool reported = ::read(report[0], &code, 1) == 1;
        ::close(report[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A save of three steps is killed in rounds 1 to 3; round 4 exits with 0 and no byte, and
        // the three steps are returned.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !reported) return killedAt;
        if (!reported || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
            return ADD_FAILURE() << "round " << round << ": the saving child failed, status " << status,
                   killedAt;
        killedAt.push_back(static_cast<Step>(code));
        afterKill(killedAt.back());
    }
    ADD_FAILURE() << "the save never finished";
    return killedAt;
}

} // namespace testsupport
