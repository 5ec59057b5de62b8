// A burst of 10,000 game texts in one frame, from process_text to the speech
// back-end: every text must be handed over in that frame, once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/client_app.h"
#include "common/text.h"
#include "speech/native_speech.h"
#include "speech/speech_platform.h"

namespace orlune {
namespace {

// Every check below expects exactly this many texts handed over.
constexpr int kBurst = 10000;

// Keeps what NVDA's braille call receives: the plain text of each item.
class CountingNvda : public NvdaClient {
public:
    explicit CountingNvda(std::vector<std::string>* received) : received_(received) {}
    std::int32_t test_if_running() override { return 0; }
    // DoNotOptimize keeps the SSML the client built from being optimized away, so building it
    // stays in the timing.
    std::int32_t speak_ssml(const std::string& ssml, std::int32_t, std::int32_t, bool) override {
        benchmark::DoNotOptimize(ssml.data());
        return 0;
    }
    std::int32_t speak_text(const std::string&) override { return 0; }
    std::int32_t cancel_speech() override { return 0; }
    // Texts land in the vector owned by BenchSpeechPlatform in call order, which the order check
    // relies on.
    std::int32_t braille_message(const std::string& text) override {
        received_->push_back(text);
        return 0;
    }

private:
    std::vector<std::string>* received_;
};

// With `nvda` set, this platform hands out a CountingNvda writing into `received`. Otherwise every
// back-end it is asked for is absent, and the texts are read from the app's native speech instead.
class BenchSpeechPlatform : public SpeechPlatform {
public:
    bool nvda = false;
    std::vector<std::string> received;
    std::unique_ptr<NvdaClient> load_nvda() override {
        return nvda ? std::make_unique<CountingNvda>(&received) : nullptr;
    }
    std::unique_ptr<Jaws> make_jaws() override { return nullptr; }
    std::unique_ptr<VoiceEngine> make_voice_engine() override { return nullptr; }
    bool has_foreground_window() override { return true; }
    std::vector<proto::VoiceInfo> available_voices() override { return {}; }
};

// Each text carries color markup and a distinct number, and every seventh one (0, 7, 14, …) starts
// with "&INT", so lost, doubled or reordered texts show up in the check.
std::vector<std::string> burst() {
    std::vector<std::string> texts;
    texts.reserve(kBurst);
    for (int i = 0; i < kBurst; ++i) {
        texts.push_back((i % 7 == 0 ? "&INT" : "") + std::string("&CLR[#ffcc00]Le garde&ECL dit : ") +
                        "« Halte ! » (" + std::to_string(i) + ")");
    }
    return texts;
}

// The texts handed over, in order, one per burst item.
std::vector<std::string> handed_over(ClientApp& app, BenchSpeechPlatform& system) {
    // Moves the recorded texts out; the platform is rebuilt each iteration, so nothing reads them
    // again.
    if (system.nvda) return std::move(system.received);
    std::vector<std::string> out;
    // A live-region slot may hold several texts, so each slot is split back into one string per
    // line.
    for (const std::string& slot : app.native_speech->live_texts()) {
        for (std::string_view line : split_lines(slot)) out.emplace_back(line);
    }
    return out;
}

// Setup and checking are paused out of the timing. Only the burst of process_text calls and the
// single speak_pending that ends the frame are measured.
void burst_to_backend(benchmark::State& state, bool nvda) {
    const std::vector<std::string> texts = burst();
    for (auto _ : state) {
        state.PauseTiming();
        auto system = std::make_shared<BenchSpeechPlatform>();
        system->nvda = nvda;
        Platform platform;
        platform.speech = system;
        auto app = std::make_unique<ClientApp>(std::move(platform));
        app->in_game = true;
        app->make_native_speech();
        // A fresh copy is made each iteration because process_text takes the messages by move.
        std::vector<std::string> messages = texts;
        state.ResumeTiming();

        for (std::string& message : messages) app->process_text(std::move(message), 0.0);
        app->speak_pending();

        state.PauseTiming();
        const auto received = handed_over(*app, *system);
        bool complete = received.size() == static_cast<std::size_t>(kBurst);
        // Only the braille path is checked text by text: item i must be its text with all markup
        // removed, e.g. "Le garde dit : « Halte ! » (7)" for i = 7. The live region is checked by
        // count only.
        if (complete && nvda) {
            for (int i = 0; i < kBurst && complete; ++i) {
                complete = received[static_cast<std::size_t>(i)] ==
                           "Le garde dit : « Halte ! » (" + std::to_string(i) + ")";
            }
        }
        if (!complete) state.SkipWithError("texts lost or doubled");
        // Destroying the app is kept out of the timing.
        app.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    // kIsRate with kInvert reports seconds per text rather than texts per second.
    state.counters["per_text"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kBurst),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SpeechBurstToNvda(benchmark::State& state) { burst_to_backend(state, true); }
void BM_SpeechBurstToLiveRegion(benchmark::State& state) { burst_to_backend(state, false); }

BENCHMARK(BM_SpeechBurstToNvda)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeechBurstToLiveRegion)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orlune
