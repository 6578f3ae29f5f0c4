// The built music and effects under assets/raw: each is a whole MP3 stream, decodes with the
// mixer the game plays it through, and sounds like what its name promises in length and level.
// The mixer runs on SDL's dummy audio driver; when it cannot open, the decoding tests skip.

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSoundFolder = fs::path(OREMARSH_BINARY_DIR) / "assets" / "raw";
const fs::path kGenerator = fs::path(OREMARSH_BINARY_DIR) / "tools" / "make_sounds";

enum class Kind { Music, Effect };

struct SoundCase {
    const char* file;
    Kind kind;
    double minSeconds;
    double maxSeconds;
};

// Every file the game loads under raw/. The tight lengths are rules of play: the reel sound is
// restarted every second while the hook comes up (longer would overlap, shorter would gap), the
// clock ticks once a second, and the click sits under every button press.
const SoundCase kSounds[] = {
    {"mu-room.mp3", Kind::Music, 10.0, 30.0},
    {"mu-game.mp3", Kind::Music, 10.0, 30.0},
    {"so-button.mp3", Kind::Effect, 0.03, 0.3},
    {"so-explode.mp3", Kind::Effect, 0.5, 3.0},
    {"so-fail.mp3", Kind::Effect, 0.5, 3.0},
    {"so-get-score.mp3", Kind::Effect, 0.1, 1.5},
    {"so-get-special.mp3", Kind::Effect, 0.1, 2.0},
    {"so-has-alert.mp3", Kind::Effect, 0.1, 1.5},
    {"so-has-message.mp3", Kind::Effect, 0.1, 1.5},
    {"so-item-select.mp3", Kind::Effect, 0.05, 1.0},
    {"so-pull-hook.mp3", Kind::Effect, 0.95, 1.02},
    {"so-purchase-failed.mp3", Kind::Effect, 0.1, 2.0},
    {"so-purchase-success.mp3", Kind::Effect, 0.3, 3.0},
    {"so-throw-bomb.mp3", Kind::Effect, 0.2, 2.0},
    {"so-throw-hook.mp3", Kind::Effect, 0.2, 3.0},
    {"so-timing.mp3", Kind::Effect, 0.03, 0.5},
    {"so-win.mp3", Kind::Effect, 0.5, 3.0},
};

// Names the case in test failures.
void PrintTo(const SoundCase& sound, std::ostream* out) {
    *out << sound.file;
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the frame walk found: an error, or the stream's frame count and sample rate.
struct StreamCheck {
    std::string error;
    int frames = 0;
    int sampleRate = 0;
};

// Bytes of the ID3v2 tag at the start (header + syncsafe size), or 0 when there is none.
std::size_t id3v2Length(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 10 || bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3') {
        return 0;
    }
    const std::size_t size = (std::size_t{bytes[6]} << 21) | (std::size_t{bytes[7]} << 14) |
                             (std::size_t{bytes[8]} << 7) | std::size_t{bytes[9]};
    return 10 + size;
}

// Length in bytes of the MPEG layer III frame whose 4-byte header is at `header`, or nothing
// when the header is not one; also gives its sample rate.
std::optional<std::size_t> layer3FrameLength(const std::uint8_t* header, int& sampleRate) {
    constexpr int kBitratesMpeg1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    constexpr int kBitratesMpeg2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    constexpr int kRatesMpeg1[] = {44100, 48000, 32000};
    if (header[0] != 0xFF || (header[1] & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    const int version = (header[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
    const int layer = (header[1] >> 1) & 3;   // 1 = layer III
    const int bitrateIndex = header[2] >> 4;
    const int rateIndex = (header[2] >> 2) & 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
        return std::nullopt;
    }
    const bool mpeg1 = version == 3;
    const int divisor = mpeg1 ? 1 : (version == 2 ? 2 : 4);
    sampleRate = kRatesMpeg1[rateIndex] / divisor;
    const int kbps = mpeg1 ? kBitratesMpeg1[bitrateIndex] : kBitratesMpeg2[bitrateIndex];
    const int padding = (header[2] >> 1) & 1;
    return static_cast<std::size_t>((mpeg1 ? 144 : 72) * kbps * 1000 / sampleRate + padding);
}

// Walks the stream frame by frame: every byte after an optional ID3v2 tag must belong to a
// layer III frame of one sample rate, up to an optional 128-byte ID3v1 tag at the end. A cut or
// corrupted file fails here even when its first frame looks right.
StreamCheck walkMp3(const std::vector<std::uint8_t>& bytes) {
    StreamCheck check;
    std::size_t end = bytes.size();
    if (end >= 128 && bytes[end - 128] == 'T' && bytes[end - 127] == 'A' && bytes[end - 126] == 'G') {
        end -= 128;
    }
    std::size_t at = id3v2Length(bytes);
    while (at < end) {
        int rate = 0;
        const auto length = at + 4 <= end ? layer3FrameLength(&bytes[at], rate) : std::nullopt;
        if (!length) {
            check.error = "no MP3 frame header at byte " + std::to_string(at);
            return check;
        }
        if (check.frames > 0 && rate != check.sampleRate) {
            check.error = "sample rate changes at byte " + std::to_string(at);
            return check;
        }
        if (at + *length > end) {
            check.error = "the last frame is cut off at byte " + std::to_string(end);
            return check;
        }
        check.sampleRate = rate;
        ++check.frames;
        at += *length;
    }
    if (check.frames == 0) {
        check.error = "no MP3 frames";
    }
    return check;
}

// Level figures of a decoded sound; full scale = 1.
struct Decoded {
    double seconds = 0;
    double peak = 0;
    double dcOffset = 0;
    double rms = 0;
    double meanStep = 0; // mean |x[i] - x[i-1]|, how much the wave moves per sample
    double seamStep = 0; // |last - first|: the step heard when a loop wraps round
};

Decoded analyse(const std::vector<float>& x, int rate) {
    Decoded d;
    if (x.empty()) {
        return d;
    }
    double sum = 0;
    double squares = 0;
    double steps = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        d.peak = std::max(d.peak, static_cast<double>(std::fabs(x[i])));
        sum += x[i];
        squares += static_cast<double>(x[i]) * x[i];
        if (i > 0) {
            steps += std::fabs(x[i] - x[i - 1]);
        }
    }
    const auto n = static_cast<double>(x.size());
    d.seconds = n / rate;
    d.dcOffset = sum / n;
    d.rms = std::sqrt(squares / n);
    d.meanStep = steps / n;
    d.seamStep = std::fabs(x.back() - x.front());
    return d;
}

// Opens the mixer once for all decoding tests: mono, 16-bit, 44.1 kHz, dummy output.
class SoundDecodeTest : public ::testing::TestWithParam<SoundCase> {
protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return;
        }
        Mix_Init(MIX_INIT_MP3);
        opened_ = Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024) == 0;
    }
    static void TearDownTestSuite() {
        if (opened_) {
            Mix_CloseAudio();
        }
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        opened_ = false;
    }

    // The sound as the mixer decodes it, as floats of its first channel.
    static std::optional<std::vector<float>> decode(const fs::path& path, int& rate) {
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            return std::nullopt;
        }
        int channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        const auto* pcm = reinterpret_cast<const std::int16_t*>(chunk->abuf);
        const std::size_t frames = chunk->alen / sizeof(std::int16_t) / static_cast<std::size_t>(channels);
        std::vector<float> samples(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            samples[i] = pcm[i * static_cast<std::size_t>(channels)] / 32768.0f;
        }
        Mix_FreeChunk(chunk);
        return samples;
    }

    static constexpr int kRate = 44100;
    static inline bool opened_ = false;
};

TEST(SoundAssets, EveryFileIsAWholeMp3Stream) {
    for (const SoundCase& sound : kSounds) {
        SCOPED_TRACE(sound.file);
        const auto bytes = readBytes(kSoundFolder / sound.file);
        ASSERT_FALSE(bytes.empty()) << "missing or empty: " << (kSoundFolder / sound.file);
        const StreamCheck check = walkMp3(bytes);
        EXPECT_EQ(check.error, "");
        EXPECT_TRUE(check.sampleRate == 44100 || check.sampleRate == 22050) << check.sampleRate;
    }
}

TEST(SoundAssets, FrameWalkRejectsCutAndForeignFiles) {
    const auto whole = readBytes(kSoundFolder / "so-win.mp3");
    ASSERT_GT(whole.size(), 1000u);
    ASSERT_EQ(walkMp3(whole).error, "");

    auto cut = whole;
    cut.resize(whole.size() - 100);
    EXPECT_NE(walkMp3(cut).error, "") << "a file cut inside its last frame";

    int rate = 0;
    const auto firstFrame = layer3FrameLength(whole.data(), rate);
    ASSERT_TRUE(firstFrame);
    auto broken = whole;
    broken[*firstFrame] = 0x00; // the second frame's sync byte
    EXPECT_NE(walkMp3(broken).error, "") << "a damaged frame header inside the stream";

    const std::string wave = "RIFF\x24\0\0\0WAVEfmt ";
    EXPECT_NE(walkMp3(std::vector<std::uint8_t>(wave.begin(), wave.end())).error, "");
    EXPECT_NE(walkMp3({}).error, "");
}

TEST_P(SoundDecodeTest, DecodesToACleanSoundOfTheRightLength) {
    if (!opened_) {
        GTEST_SKIP() << "the mixer cannot open: " << Mix_GetError();
    }
    const SoundCase& sound = GetParam();
    int rate = 0;
    const auto samples = decode(kSoundFolder / sound.file, rate);
    ASSERT_TRUE(samples) << Mix_GetError();
    const Decoded d = analyse(*samples, rate);

    EXPECT_GE(d.seconds, sound.minSeconds);
    EXPECT_LE(d.seconds, sound.maxSeconds);
    EXPECT_LT(d.peak, 0.98) << "clips";
    EXPECT_GT(d.rms, 0.02) << "too quiet to hear over the music";
    EXPECT_LT(std::fabs(d.dcOffset), 0.005) << "carries a DC offset";
    if (sound.kind == Kind::Music) {
        // Played on a loop: the wrap from the last sample to the first must be no bigger a
        // step than the music makes anyway, or every loop clicks.
        EXPECT_LT(d.seamStep, std::max(0.03, 4.0 * d.meanStep));
    }
}

INSTANTIATE_TEST_SUITE_P(AllSounds, SoundDecodeTest, ::testing::ValuesIn(kSounds),
                         [](const ::testing::TestParamInfo<SoundCase>& info) {
                             std::string name = fs::path(info.param.file).stem().string();
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The generator run again into an empty folder writes the very bytes the build wrote.
TEST(SoundAssets, GeneratorWritesTheSameBytesEveryRun) {
    if (!fs::exists(kGenerator)) {
        GTEST_SKIP() << "no generator at " << kGenerator;
    }
    const fs::path folder = fs::temp_directory_path() / ("oremarsh-sounds-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const std::string command = "'" + kGenerator.string() + "' '" + folder.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const SoundCase& sound : kSounds) {
        EXPECT_TRUE(readBytes(folder / sound.file) == readBytes(kSoundFolder / sound.file))
            << sound.file << " differs";
    }
    fs::remove_all(folder);
}

} // namespace
