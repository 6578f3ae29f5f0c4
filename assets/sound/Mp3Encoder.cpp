/*
 * Encodes a float buffer through one LAME handle: configure it, feed the samples block by block,
 * flush, then patch the first frame. The patch must come last, because LAME knows the final
 * figures for that frame only after the flush. Any failure sets the error text, drops the bytes
 * gathered so far and lets the handle's owner close it.
 */
#include "Mp3Encoder.h"

#include <algorithm>
#include <lame/lame.h>
#include <memory>

namespace soundgen {

namespace {

// At 8192 samples the output bound below works out at 10240 + 7200 = 17440 bytes, so one block
// buffer serves every encode call and the flush too.
constexpr int kBlockSamples = 8192;
// LAME's own bound for one call's output: 1.25 × samples + 7200 bytes.
constexpr int kBlockBytes = kBlockSamples * 5 / 4 + 7200;
constexpr int kHighQuality = 2; // LAME's algorithm quality, 0 best .. 9 fastest

struct LameCloser {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
using Lame = std::unique_ptr<lame_global_flags, LameCloser>;

Lame configure(int kilobitsPerSecond, std::string& error) {
    Lame lame(lame_init());
    if (!lame) {
        error = "LAME could not start";
        return nullptr;
    }
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_in_samplerate(lame.get(), kSampleRate);
    // Naming the output rate stops LAME from choosing a lower one, and resampling, at small
    // bitrates.
    lame_set_out_samplerate(lame.get(), kSampleRate);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), kilobitsPerSecond);
    lame_set_quality(lame.get(), kHighQuality);
    // Makes LAME put a placeholder frame first, even at constant bitrate; writeInfoFrame needs
    // that space to overwrite.
    lame_set_bWriteVbrTag(lame.get(), 1);
    // An ID3v2 tag would sit ahead of the placeholder, and the copy to the first byte would then
    // land on the tag.
    lame_set_write_id3tag_automatic(lame.get(), 0);
    // The settings above are checked and take effect here, so they must all come before this call.
    if (lame_init_params(lame.get()) < 0) {
        error = "LAME refused " + std::to_string(kilobitsPerSecond) + " kbit/s mono at " +
                std::to_string(kSampleRate) + " Hz";
        return nullptr;
    }
    return lame;
}

// Replaces the empty frame LAME put first with the finished Info frame.
bool writeInfoFrame(lame_global_flags* lame, Bytes& mp3) {
    std::vector<std::uint8_t> frame(2880);
    // A result larger than the buffer is the size LAME would have needed, with nothing usable
    // written, so it counts as failure just like 0.
    const std::size_t size = lame_get_lametag_frame(lame, frame.data(), frame.size());
    if (size == 0 || size > frame.size() || size > mp3.size()) {
        return false;
    }
    std::copy_n(frame.begin(), size, mp3.begin());
    return true;
}

} // namespace

std::optional<Bytes> encodeMp3(const Samples& samples, int kilobitsPerSecond, std::string& error) {
    Lame lame = configure(kilobitsPerSecond, error);
    if (!lame) {
        return std::nullopt;
    }
    Bytes mp3;
    std::vector<std::uint8_t> block(kBlockBytes);
    for (std::size_t start = 0; start < samples.size(); start += kBlockSamples) {
        const int count = static_cast<int>(std::min<std::size_t>(kBlockSamples, samples.size() - start));
        const float* pcm = samples.data() + start;
        // The same pointer fills the left and right arguments; in mono there is just the one
        // channel to read.
        const int written =
            lame_encode_buffer_ieee_float(lame.get(), pcm, pcm, count, block.data(), kBlockBytes);
        if (written < 0) {
            error = "LAME failed to encode (code " + std::to_string(written) + ")";
            return std::nullopt;
        }
        mp3.insert(mp3.end(), block.begin(), block.begin() + written);
    }
    const int tail = lame_encode_flush(lame.get(), block.data(), kBlockBytes);
    if (tail < 0) {
        error = "LAME failed to finish the stream (code " + std::to_string(tail) + ")";
        return std::nullopt;
    }
    mp3.insert(mp3.end(), block.begin(), block.begin() + tail);
    if (!writeInfoFrame(lame.get(), mp3)) {
        error = "LAME gave no Info frame";
        return std::nullopt;
    }
    return mp3;
}

} // namespace soundgen
