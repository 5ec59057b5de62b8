/*
 * Tests the sound output path. SoundStream decodes files. Mixer converts each stream to its own
 * rate and channel count, sums the streams and lets go of those that end. convert_samples writes
 * float samples in SDL's sample formats. SoundPlayer::create ties the sound files to an SDL
 * output. Test tones are written with libsndfile formats and checked with tone_power over sample
 * ranges. The last test plays through SDL's disk driver and reads the captured file back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "sound/mixer.h"
#include "sound/sdl_audio_output.h"
#include "sound/sound_player.h"
#include "sound_test_support.h"

namespace orlune::sound {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;
using testing::LogCapture;
using testing::ScopedEnv;
using testing::TempDir;
using testing::tone_power;
using testing::write_tone;
namespace fs = std::filesystem;

// Records a non-fatal failure and returns null when the file cannot be opened, so the calling test
// keeps going.
std::unique_ptr<SoundStream> open_stream(const fs::path& path) {
    auto stream = SoundStream::open(path);
    if (!stream) {
        ADD_FAILURE() << stream.error();
        return nullptr;
    }
    return std::move(*stream);
}

TEST(Mixer, ConvertsSourcesToItsFormatAndLetsThemGo) {
    TempDir dir;
    // Mono at 22050 Hz and stereo FLAC at 44100 Hz into a 48000 Hz stereo mix.
    write_tone(dir / "la.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 440.0, 22050, 1, 0.2);
    write_tone(dir / "mi.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 660.0, 44100, 2, 0.4);
    // The mix is 48000 Hz stereo.
    Mixer mixer({48000, 2});
    ASSERT_TRUE(mixer.add(open_stream(dir / "la.wav")));
    ASSERT_TRUE(mixer.add(open_stream(dir / "mi.flac")));

    // One second of interleaved stereo.
    std::vector<float> out(48000 * 2);
    // 100 calls of 480 frames each, so every source must carry on cleanly from one call to the
    // next.
    for (std::size_t at = 0; at < 48000; at += 480) {  // 10 ms callbacks
        mixer.mix(out.data() + at * 2, 480);
    }
    std::vector<float> left(48000);
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Even indices of the interleaved output hold the left channel.
        left[i] = out[i * 2];
    }
    // Both during the first 0.2 s, only the longer one after, silence at the end.
    EXPECT_GT(tone_power(left, 0, 9600, 440, 48000), 1e5);
    EXPECT_GT(tone_power(left, 0, 9600, 660, 48000), 1e5);
    const double mi_alone = tone_power(left, 10560, 19200, 660, 48000);
    EXPECT_GT(mi_alone, 1e5);
    EXPECT_LT(tone_power(left, 10560, 19200, 440, 48000), mi_alone * 1e-3);
    for (std::size_t i = 20160; i < left.size(); ++i) {
        ASSERT_EQ(left[i], 0.0f) << i;
    }
    // Both streams have ended and been released.
    EXPECT_EQ(mixer.playing(), 0u);
}

TEST(Mixer, RefusesFormatsItCannotConvert) {
    TempDir dir;
    // A one-million-hertz sample rate, which the mixer cannot convert.
    write_tone(dir / "rapide.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 440.0, 1000000, 1, 0.001);
    Mixer mixer({48000, 2});
    auto stream = SoundStream::open(dir / "rapide.wav");
    ASSERT_TRUE(stream) << stream.error();
    EXPECT_FALSE(mixer.add(std::move(*stream)));
}

TEST(Mixer, RefusesAFloodOfSoundsUntilSomeEnd) {
    TempDir dir;
    // 0.01 s at 48000 Hz is 480 frames.
    write_tone(dir / "court.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 440.0, 48000, 2, 0.01);
    Mixer mixer({48000, 2});
    int accepted = 0;
    while (accepted < 1000 && mixer.add(open_stream(dir / "court.wav"))) {
        ++accepted;
    }
    // The mixer takes 128 sounds at once. The loop stops at 1000 so that a mixer without a cap
    // cannot hang the test.
    EXPECT_EQ(accepted, 128);
    std::vector<float> out(2048 * 2);
    // 2048 frames is more than 480, so every sound ends and is released, which makes room for
    // another.
    mixer.mix(out.data(), 2048);  // 10 ms sounds: all done
    EXPECT_TRUE(mixer.add(open_stream(dir / "court.wav")));
}

TEST(DemoSounds, AreIndexedAndDecodeToTheEnd) {
    SoundMap map;
    // ORLUNE_SOURCE_DIR comes from the build and points at the source tree's demo sounds.
    index_dir(fs::path(ORLUNE_SOURCE_DIR) / "assets" / "sons", map);
    std::vector<std::string> names;
    for (const auto& [name, path] : map) {
        names.push_back(name);
        auto stream = open_stream(path);
        ASSERT_NE(stream, nullptr) << name;
        std::vector<float> buffer(4096 * static_cast<std::size_t>(stream->channels()));
        std::size_t frames = 0;
        // read returns the number of frames it decoded and 0 at the end, which stops the loop.
        while (const std::size_t got = stream->read(buffer.data(), 4096)) {
            frames += got;
        }
        // Duration is frames divided by the sample rate, and it must lie between 0.1 s and 3 s.
        const double seconds = static_cast<double>(frames) / stream->sample_rate();
        EXPECT_GT(seconds, 0.1) << name;
        EXPECT_LT(seconds, 3.0) << name;
    }
    // The names must appear in this order as the map yields them.
    EXPECT_THAT(names, ElementsAre("alarme", "cloche", "epee1", "epee2", "epee3", "pas", "pieces",
                                   "porte", "tonnerre", "vent"));
}

TEST(ConvertSamples, WritesEachSdlFormatClamped) {
    const float in[] = {0.0f, 1.0f, -1.0f, 2.0f};
    Uint8 s16[8];
    // Worked values: 1.0 becomes 0x7FFF, stored little-endian as FF 7F. -1.0 becomes -32767, which
    // is 0x8001, stored as 01 80. 2.0 is clamped to 0x7FFF.
    convert_samples(in, 4, AUDIO_S16LSB, s16);
    EXPECT_THAT(s16, ElementsAre(0, 0, 0xFF, 0x7F, 0x01, 0x80, 0xFF, 0x7F));
    Uint8 u8[4];
    convert_samples(in, 4, AUDIO_U8, u8);
    // For unsigned 8-bit, 0 maps to 128, 1.0 to 255, -1.0 to 1, and 2.0 is clamped to 255.
    EXPECT_THAT(u8, ElementsAre(128, 255, 1, 255));
    Uint8 s32be[4];
    convert_samples(in + 1, 1, AUDIO_S32MSB, s32be);
    // Big-endian 32-bit: 1.0 becomes 0x7FFFFFFF, with its high byte first.
    EXPECT_THAT(s32be, ElementsAre(0x7F, 0xFF, 0xFF, 0xFF));
}

TEST(SoundPlayerCreate, WithoutAudioOutputWarnsAndGivesNothing) {
    // An unknown driver name makes opening the output fail. create returns null and logs exactly
    // one line.
    ScopedEnv driver("SDL_AUDIODRIVER", "pas-de-pilote");
    LogCapture log;
    EXPECT_EQ(SoundPlayer::create(), nullptr);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], StartsWith("Sortie audio indisponible : "));
    // A reason must follow the prefix.
    EXPECT_GT(lines[0].size(), std::string("Sortie audio indisponible : ").size());
}

// The real output, through SDL's disk driver: two overlapping sounds must
// both be in what reached the "device".
TEST(SoundPlayerCreate, MixesOverlappingSoundsOnTheRealOutput) {
    TempDir dir;
    const fs::path capture = dir / "sortie.raw";
    // The disk driver writes the output to the file named by SDL_DISKAUDIOFILE.
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", capture.string());
    // The player's sound folder is set to Orlune/sons under the temp folder, where the two tones
    // are written.
    ScopedEnv data(testing::kUserDataVar, dir.path().string());
    const fs::path sons = dir / "Orlune" / "sons";
    write_tone(sons / "la.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 440.0, 22050, 1, 0.5);
    write_tone(sons / "aigu.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1000.0, 44100, 2, 0.5);

    LogCapture log;
    auto player = SoundPlayer::create();
    ASSERT_NE(player, nullptr);
    // spec is the format the device actually opened with, read before the player is destroyed.
    const SDL_AudioSpec spec = dynamic_cast<SdlAudioOutput&>(player->output()).spec();
    player->play("la", 1.0);
    player->play("aigu", 1.0);
    // 0.9 s lets both 0.5 s sounds play to their end before the output is closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    player.reset();  // closes the device and the file
    EXPECT_TRUE(log.lines().empty());

    std::ifstream in(capture, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Only native-endian float or 16-bit output is decoded below.
    ASSERT_TRUE(spec.format == AUDIO_F32SYS || spec.format == AUDIO_S16SYS) << spec.format;
    const std::size_t width = SDL_AUDIO_BITSIZE(spec.format) / 8;
    // Frames are the byte count divided by width times channels. Only the first channel of each
    // frame is read.
    const std::size_t frames = bytes.size() / (width * spec.channels);
    std::vector<float> mono(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const char* at = bytes.data() + i * width * spec.channels;
        if (spec.format == AUDIO_F32SYS) {
            float v;
            std::memcpy(&v, at, sizeof v);
            mono[i] = v;
        } else {
            std::int16_t v;
            std::memcpy(&v, at, sizeof v);
            // 16-bit values are scaled into the range -1 to just under 1.
            mono[i] = v / 32768.0f;
        }
    }
    const auto first = std::find_if(mono.begin(), mono.end(), [](float v) { return v != 0.0f; });
    ASSERT_NE(first, mono.end()) << "nothing was played";
    // A window well inside both sounds: both tones are there at once.
    const std::size_t begin = static_cast<std::size_t>(first - mono.begin()) + spec.freq / 10;
    const std::size_t end = begin + static_cast<std::size_t>(spec.freq) / 4;
    ASSERT_LE(end, mono.size());
    const double la = tone_power(mono, begin, end, 440, spec.freq);
    const double aigu = tone_power(mono, begin, end, 1000, spec.freq);
    // 730 Hz is neither tone and serves as the reference for background level.
    const double elsewhere = tone_power(mono, begin, end, 730, spec.freq);
    EXPECT_GT(la, 100 * elsewhere);
    EXPECT_GT(aigu, 100 * elsewhere);
    EXPECT_GT(la, 1e6);
    EXPECT_GT(aigu, 1e6);
}

}  // namespace
}  // namespace orlune::sound
