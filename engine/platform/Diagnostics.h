#pragma once
// Diagnostics: the one format of the lines written on stderr about problems, for the engine and the
// program alike:
//     oremarsh: --frames needs a positive whole number      an error: the run stops or ends failed
//     oremarsh: warning: ... kept in memory only            a warning: the run goes on
// The prefix is the program's file name. Callers cut any outside input they echo (see shortened).
// Any thread; each line is written with a single call, so lines of two threads never interleave.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::diagnostics {

void error(std::string_view message);
void warning(std::string_view message);

// Outside input echoed in a message: at most `maxBytes` bytes of it (never cutting a UTF-8
// character), with "..." when something was cut.
constexpr std::size_t kEchoBytes = 40;
std::string shortened(std::string_view input, std::size_t maxBytes = kEchoBytes);

} // namespace engine::diagnostics
