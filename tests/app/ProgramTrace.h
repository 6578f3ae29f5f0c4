#pragma once
// ProgramTrace: reads the JSON Lines trace that a run of the oremarsh program wrote, for tests that
// check a whole run from the outside. Lines that are not JSON objects are skipped.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One trace line: its frame, its event, the field that names what happened (file, text, name, map or
// dialog type) and, for music, the action (play, pause, ...).
struct TraceEvent {
    std::uint64_t frame = 0;
    std::string event;
    std::string what;
    std::string action;
};

std::vector<TraceEvent> readTrace(const std::filesystem::path& path);

// The frames of the events `event` whose `what` is `what`, in trace order.
std::vector<std::uint64_t> framesOf(const std::vector<TraceEvent>& events, const std::string& event,
                                    const std::string& what);

// The `what` of every event `event`, in trace order.
std::vector<std::string> namesOf(const std::vector<TraceEvent>& events, const std::string& event);
