/*
 * Merges the counts of several load clients and carries them between processes as a text file with
 * one record a line. writeReport() and readReport() must agree on the keyword that starts each
 * line, because the reader rejects a file with a keyword it doesn't know. Latencies travel as
 * single values, not as summaries, so that percentiles can be taken over all clients together.
 */
#include "bench/load/LoadReport.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace bench {

// Counts are summed and latencies joined code by code. other must be a different report, since a
// vector cannot insert a range of its own elements.
void LoadReport::add(const LoadReport& other) {
    for (const auto& [code, values] : other.latencies)
        latencies[code].insert(latencies[code].end(), values.begin(), values.end());
    requests += other.requests;
    errors += other.errors;
    unanswered += other.unanswered;
    untimed += other.untimed;
    inconsistent += other.inconsistent;
    compared += other.compared;
    rounds += other.rounds;
    // Clients of 30 s and 32 s give 32, while their requests are summed.
    seconds = std::max(seconds, other.seconds);
    // insert skips kinds already present, so the name recorded first stays.
    errorKinds.insert(other.errorKinds.begin(), other.errorKinds.end());
}

// Returns a copy grouped by code and not sorted, which percentile() may reorder without touching
// the report.
std::vector<double> LoadReport::allLatencies() const {
    std::vector<double> all;
    for (const auto& [code, values] : latencies)
        all.insert(all.end(), values.begin(), values.end());
    return all;
}

// One count a line ("requests 12"), then "error KIND<tab>WHO" lines, then one "latency CODE MS" a value.
bool writeReport(const LoadReport& report, const std::filesystem::path& file) {
    // If the file can't be opened, the writes below do nothing and the result is false.
    std::ofstream out(file);
    out << "requests " << report.requests << "\nerrors " << report.errors << "\nunanswered "
        << report.unanswered << "\nuntimed " << report.untimed << "\ninconsistent " << report.inconsistent
        << "\ncompared " << report.compared << "\nrounds " << report.rounds << "\nseconds " << report.seconds
        << "\n";
    for (const auto& [what, who] : report.errorKinds) {
        std::string line = what;
        // A line break inside the text would start a new record, which the reader would then
        // refuse or misread.
        std::replace(line.begin(), line.end(), '\n', ' ');
        out << "error " << line << '\t' << who << "\n";
    }
    // Values go out at the stream's default of six significant digits, so 12.3456789 is written as
    // 12.3457.
    for (const auto& [code, values] : report.latencies)
        for (const double value : values)
            out << "latency " << code << ' ' << value << "\n";
    // Pushes buffered data out before the state is tested, so that a failed write shows in the
    // result.
    out.flush();
    return bool(out);
}

std::optional<LoadReport> readReport(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    LoadReport report;
    // Maps each keyword to the field it fills; the pointers refer to the local report and are used
    // only while reading. A count whose line is absent stays 0.
    const std::map<std::string, long*> counts{{"requests", &report.requests},
                                              {"errors", &report.errors},
                                              {"unanswered", &report.unanswered},
                                              {"untimed", &report.untimed},
                                              {"inconsistent", &report.inconsistent},
                                              {"compared", &report.compared},
                                              {"rounds", &report.rounds}};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (const auto count = counts.find(key); count != counts.end()) {
            fields >> *count->second;
        } else if (key == "seconds") {
            fields >> report.seconds;
        } else if (key == "latency") {
            int code = 0;
            double value = 0;
            fields >> code >> value;
            report.latencies[code].push_back(value);
        } else if (key == "error") {
            // The text starts after the 6 characters of "error " and runs to the tab: with the tab
            // at 22 it is 16 characters long. Without a tab the rest of the line is the text and
            // the name is empty.
            const auto tab = line.find('\t');
            report.errorKinds.emplace(line.substr(6, tab - 6),
                                      tab == std::string::npos ? "" : line.substr(tab + 1));
        } else {
            return std::nullopt;
        }
        // A missing or malformed number discards the whole report, so the caller never gets a
        // half-read one.
        if (!fields && key != "error") return std::nullopt;
    }
    return report;
}

double percentile(std::vector<double>& values, double share) {
    if (values.empty()) return 0.0;
    // The index is cut off, not rounded: for 9 1 5 3 7 a share of 0.5 gives index 2 and the value
    // 5, and 0.99 gives 3.96, so index 3 and the value 7. A share above 1 could point past the
    // end.
    const auto at = values.begin() + static_cast<long>(share * double(values.size() - 1));
    // Puts only the wanted element in its sorted place, which is cheaper than a full sort.
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

} // namespace bench
