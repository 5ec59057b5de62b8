// Game messages through process_text, and the delay from a loopback
// server's send to the journal under a flood.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "../tests/fixtures/script_server.h"
#include "app/client_app.h"
#include "app/shell/window_shell.h"
#include "common/log.h"

namespace {

using namespace orlune;

// The first four lines are plain game text, some with inline markup codes; with_commands adds two
// command lines so the mixed benchmark also times the command path.
std::vector<std::string> sample_lines(bool with_commands) {
    std::vector<std::string> lines = {
        "Vous êtes dans la grande salle du château. Des torches éclairent les murs.",
        "&CLR[#e0c060]Un garde&ECL vous regarde d'un air soupçonneux.",
        "&INTUn loup surgit des fourrés et vous attaque !",
        "Ana dit : « Bonjour à tous, on part pour les mines ? »",
    };
    if (with_commands) {
        lines.push_back(R"(&CMD{"op":"who","entries":["Ana","Bo","Céline","Dorian"]})");
        lines.push_back(R"(&CMD{"op":"prompt","lines":["PV 120/120  PM 40/40","> "]})");
    }
    return lines;
}

// Both process_text benchmarks share this body. One ClientApp is reused across all iterations, and
// each iteration feeds every sample line once, so state left by earlier lines stays in place.
void process(benchmark::State& state, bool with_commands) {
    // Logging is switched off so formatting log lines does not count in the timings.
    spdlog::set_level(spdlog::level::off);
    ClientApp app(Platform{});
    const auto lines = sample_lines(with_commands);
    // Nothing in this loop calls speak_pending, so the speech queue is cleared by hand once it
    // passes 1000 items; this keeps its growth out of the measurement.
    for (auto _ : state) {
        for (const auto& line : lines) app.process_text(line, 1.0);
        // speak_pending empties it once per frame.
        if (app.speech_queue.size() > 1000) app.speech_queue.clear();
    }
    // Items are lines, so the rate is lines per second: 4 lines per iteration for plain, 6 for
    // mixed.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

void BM_ProcessTextPlain(benchmark::State& state) { process(state, false); }
void BM_ProcessTextMixed(benchmark::State& state) { process(state, true); }
BENCHMARK(BM_ProcessTextPlain);
BENCHMARK(BM_ProcessTextMixed);

// A window shell that turns the client's repaint requests into a wake-up for the benchmark thread,
// so a frame runs as soon as the connection asks for one; the other shell calls do nothing.
class WakingShell : public WindowShell {
public:
    void request_repaint() override {
        {
            // The flag is set under the mutex so a request that lands between wait's check and its
            // sleep is not lost.
            std::lock_guard lock(mutex);
            woken = true;
        }
        cv.notify_one();
    }
    void request_repaint_after(double) override {}
    void set_title(const std::string&) override {}
    void apply_visuals(Color, Color) override {}

    // Blocks until a repaint was requested or `limit` passes, then clears the flag so the next
    // wait blocks again; a request made before the call makes it return at once.
    void wait(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, limit, [&] { return woken; });
        woken = false;
    }

    std::mutex mutex;
    std::condition_variable cv;
    bool woken = false;
};

// Each frame runs when the connection wakes the window, as in the client.
void BM_LoopbackFloodLatency(benchmark::State& state) {
    spdlog::set_level(spdlog::level::off);
    const auto script =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/fixtures/ws_test_server.py";
    // One server serves all iterations; each iteration opens a fresh connection to it.
    testing::ScriptServer server("/usr/bin/python3", script.string());
    const int count = static_cast<int>(state.range(0));
    std::vector<double> latencies_us;

    for (auto _ : state) {
        auto shell = std::make_shared<WakingShell>();
        Platform p;
        p.ws = session::make_platform_ws_client();
        p.shell = shell;
        ClientApp app(std::move(p));
        app.server_url = server.url("plain", "/flood?n=" + std::to_string(count));
        int received = 0;
        // The 30-second deadline keeps a stalled flood from hanging the run; it then ends as a
        // skipped error below.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (received < count && std::chrono::steady_clock::now() < limit) {
            shell->wait(std::chrono::milliseconds(10));
            app.drain_network(0.0);
            // Wall-clock nanoseconds since the epoch, because the send stamp comes from another
            // process and is only comparable on that clock. Every item drained in this pass gets
            // the same arrival time.
            const auto now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
            for (const auto& item : app.speech_queue) {
                // Only "t=" items count; the digits after the prefix are the send time in
                // nanoseconds, so a stamp 2,500,000 ns before now gives 2500 µs.
                if (!item.text.starts_with("t=")) continue;
                const long long sent_ns = std::stoll(std::string(item.text.view().substr(2)));
                latencies_us.push_back(static_cast<double>(now_ns - sent_ns) / 1000.0);
                ++received;
            }
            // Cleared after each pass so no item is counted twice.
            app.speech_queue.clear();
        }
        if (received < count) state.SkipWithError("flood did not arrive");
    }

    std::sort(latencies_us.begin(), latencies_us.end());
    // Latencies from all three iterations are pooled. The index is floor(q × size) capped at the
    // last element: with 60,000 samples, p99 reads index 59,400, and no samples give 0.
    auto at = [&](double q) {
        if (latencies_us.empty()) return 0.0;
        return latencies_us[std::min(latencies_us.size() - 1,
                                     static_cast<std::size_t>(q * latencies_us.size()))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = latencies_us.empty() ? 0.0 : latencies_us.back();
    state.SetItemsProcessed(static_cast<std::int64_t>(latencies_us.size()));
}
// Real time is reported because most of the work happens in the server and in waiting, not in this
// thread's CPU.
BENCHMARK(BM_LoopbackFloodLatency)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
