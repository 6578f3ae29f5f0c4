/*
 * Converts request pairs to trace fields in the order given, masking the secret ones.
 */
#include "net/Request.h"

#include <string>
#include <string_view>

namespace {
constexpr std::string_view kHiddenSecret = "***";
} // namespace

std::vector<engine::TraceField> requestTraceFields(std::initializer_list<RequestPair> pairs) {
    std::vector<engine::TraceField> fields;
    fields.reserve(pairs.size());
    for (const RequestPair& pair : pairs) {
        std::string key(pair.key());
        // The value of a secret pair is not even read here, so only its key and the mask reach the
        // trace.
        if (pair.isSecret()) {
            fields.emplace_back(std::move(key), kHiddenSecret);
        } else {
            std::visit([&](const auto& value) { fields.emplace_back(std::move(key), value); }, pair.value());
        }
    }
    return fields;
}
