// Sound: what one play() costs the GUI thread, and what the audio thread
// spends mixing 16 sounds at once.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "sound/mixer.h"
#include "sound/sound_player.h"

namespace {

namespace fs = std::filesystem;
using namespace orlune::sound;

constexpr MixFormat kFormat{48000, 2};

class Scratch {
public:
    Scratch() {
        std::random_device rd;
        path = fs::temp_directory_path() / ("orlune-bench-sound-" + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void write_tone(const fs::path& path, int format, int rate, int channels, double seconds) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.3f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    }
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}

// The product's mixer as the output, without a device: the benchmark drains
// it itself.
class MixerOutput : public AudioOutput {
public:
    explicit MixerOutput(Mixer& mixer) : mixer_(mixer) {}
    orlune::Result<std::monostate> add(std::unique_ptr<SoundStream> stream) override {
        return mixer_.add(std::move(stream));
    }

private:
    Mixer& mixer_;
};

// GUI thread: repeat guard, lookup, open, decoder start and hand-over.
void BM_PlayOnGuiThread(benchmark::State& state) {
    Scratch dir;
    const int kind = static_cast<int>(state.range(0));
    const char* file = kind == 0 ? "son.wav" : kind == 1 ? "son.flac" : "son.ogg";
    const int format = kind == 0   ? SF_FORMAT_WAV | SF_FORMAT_PCM_16
                       : kind == 1 ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                                   : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    write_tone(dir.path / file, format, 44100, 1, 0.5);
    Mixer mixer(kFormat);
    SoundPlayer player(std::make_unique<MixerOutput>(mixer), Library::scan({dir.path}, {}));
    std::vector<float> out(1024 * 2);
    double now = 0.0;
    std::size_t since_drain = 0;
    for (auto _ : state) {
        now += 1.0;
        player.play("son", now);
        if (++since_drain == 64) {
            // Let the audio side pick the sounds up and finish them, as it
            // would between frames; not part of the GUI cost.
            state.PauseTiming();
            while (mixer.playing() > 0) {
                mixer.mix(out.data(), 1024);
            }
            mixer.mix(out.data(), 1024);
            since_drain = 0;
            state.ResumeTiming();
        }
    }
    state.SetLabel(file);
}
BENCHMARK(BM_PlayOnGuiThread)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Audio thread: one second of output with 16 sounds playing, in 1024-frame
// callbacks; sounds are WAV, FLAC and Ogg at rates that need resampling.
void BM_MixSixteenSoundsOneSecond(benchmark::State& state) {
    Scratch dir;
    write_tone(dir.path / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1.2);
    write_tone(dir.path / "b.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 2, 1.2);
    write_tone(dir.path / "c.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, 1.2);
    write_tone(dir.path / "d.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 1.2);
    const fs::path files[] = {dir.path / "a.wav", dir.path / "b.flac", dir.path / "c.ogg",
                              dir.path / "d.wav"};
    std::vector<float> out(1024 * 2);
    for (auto _ : state) {
        state.PauseTiming();
        auto mixer = std::make_unique<Mixer>(kFormat);
        for (int i = 0; i < 16; ++i) {
            auto stream = SoundStream::open(files[i % 4]);
            if (!stream || !mixer->add(std::move(*stream))) {
                state.SkipWithError("cannot start a sound");
                return;
            }
        }
        state.ResumeTiming();
        for (int frames = 0; frames < kFormat.sample_rate; frames += 1024) {
            mixer->mix(out.data(), 1024);
        }
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        mixer.reset();
        state.ResumeTiming();
    }
    state.SetLabel("per second of output");
}
BENCHMARK(BM_MixSixteenSoundsOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
