#pragma once
// LoadReport: what one load client process counted, written to a file by the client process and read
// and added up by the process that started it. Latencies are in milliseconds, from writing a request
// to reading the event that answers it, kept by that event's code (0: the echo floor's frame).
//
// Threads: used by one thread of one process at a time.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The counts of one load client, or of several added together.
struct LoadReport {
    std::map<int, std::vector<double>> latencies;
    long requests = 0;
    long errors = 0;
    long unanswered = 0;
    long untimed = 0;                              // answered, but left out of the latencies
    long inconsistent = 0;                         // matches whose two seats saw different things
    long compared = 0;                             // matches seen by both seats
    long rounds = 0;                               // matches that ended in front of at least one seat
    double seconds = 0;                            // of the run; the longest, when added up
    std::map<std::string, std::string> errorKinds; // what went wrong -> who it happened to first

    void add(const LoadReport& other);
    std::vector<double> allLatencies() const;
};

bool writeReport(const LoadReport& report, const std::filesystem::path& file);
std::optional<LoadReport> readReport(const std::filesystem::path& file);

// The value at `share` (0 to 1) of the sorted values; 0 when there are none. Reorders `values`.
double percentile(std::vector<double>& values, double share);

} // namespace bench
