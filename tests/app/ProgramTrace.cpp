/*
 * Turns a trace file into a list of events and answers questions about that list. readTrace parses
 * each line by itself, and framesOf and namesOf then pick from its result by event name without
 * changing the order. A trace that cannot be opened gives an empty list, just like one without
 * usable lines, so a caller that depends on events has to check that some came back.
 */
#include "tests/app/ProgramTrace.h"

#include <fstream>
#include <rapidjson/document.h>

std::vector<TraceEvent> readTrace(const std::filesystem::path& path) {
    std::vector<TraceEvent> events;
    std::ifstream trace(path);
    std::string line;
    while (std::getline(trace, line)) {
        rapidjson::Document doc;
        doc.Parse(line.c_str());
        // The order of these tests matters: RapidJSON asserts when a member is looked up on a
        // non-object or when an absent member is indexed.
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("frame") || !doc["frame"].IsUint64() ||
            !doc.HasMember("event") || !doc["event"].IsString())
            continue;
        TraceEvent event{doc["frame"].GetUint64(), doc["event"].GetString(), "", ""};
        // The last match wins, so a line with both "file" and "name" keeps the name.
        for (const char* field : {"file", "text", "name", "map"})
            if (doc.HasMember(field) && doc[field].IsString()) event.what = doc[field].GetString();
        // An integer type overrides the text fields above and is stored as decimal text: 3 becomes
        // "3".
        if (doc.HasMember("type") && doc["type"].IsInt()) event.what = std::to_string(doc["type"].GetInt());
        if (doc.HasMember("action") && doc["action"].IsString()) event.action = doc["action"].GetString();
        events.push_back(event);
    }
    return events;
}

std::vector<std::uint64_t> framesOf(const std::vector<TraceEvent>& events, const std::string& event,
                                    const std::string& what) {
    std::vector<std::uint64_t> frames;
    for (const TraceEvent& e : events)
        if (e.event == event && e.what == what) frames.push_back(e.frame);
    return frames;
}

std::vector<std::string> namesOf(const std::vector<TraceEvent>& events, const std::string& event) {
    std::vector<std::string> names;
    for (const TraceEvent& e : events)
        if (e.event == event) names.push_back(e.what);
    return names;
}
