#pragma once
// Turns a finished mono buffer into MP3 bytes with LAME, constant bitrate.
//
// The stream starts with LAME's "Info" frame, which records the encoder delay and padding so
// that a gapless decoder (mpg123, used by SDL_mixer) returns exactly the samples given: music
// loops then wrap without a gap. No ID3 tag and no date are written, so the same samples always
// give the same bytes.

#include "Samples.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace soundgen {

using Bytes = std::vector<std::uint8_t>;

// The MP3 file for `samples` (mono, kSampleRate) at `kilobitsPerSecond`, or nothing with
// `error` set when LAME refuses the settings or the data.
std::optional<Bytes> encodeMp3(const Samples& samples, int kilobitsPerSecond, std::string& error);

} // namespace soundgen
