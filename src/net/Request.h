#pragma once
// Request: a request's pairs (common/net/RequestPack.h) as the fields of the "send" trace event.
// Any thread.

#include "common/net/RequestPack.h"
#include "engine/platform/Trace.h"

#include <initializer_list>
#include <vector>

// The pairs as the fields of the "send" trace event, secrets written as "***".
std::vector<engine::TraceField> requestTraceFields(std::initializer_list<RequestPair> pairs);
