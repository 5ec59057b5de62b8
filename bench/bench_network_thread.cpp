// The connection thread's own CPU time per small text frame, when a loopback
// server writes a flood of them at once (Linux: the thread's time is read
// from /proc by its name).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "session/ws_client.h"

namespace {

namespace net = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;
using namespace orlune;

// The threads called `name`, each with the nanoseconds of CPU it used so far.
std::map<std::string, std::uint64_t> threads_cpu_ns(const std::string& name) {
    std::map<std::string, std::uint64_t> out;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm != name) continue;
        std::uint64_t ns = 0;
        std::ifstream(task.path() / "schedstat") >> ns;
        out[task.path().filename().string()] = ns;
    }
    return out;
}

// Unmasked text frames of about 90 bytes, as a server writes them.
std::string flood_frames(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const std::string line = "&CLR[#ff5f5f]Le gobelin vous frappe&ECL avec sa hache rouillée : 12 points. (" +
                                 std::to_string(i + 1) + ")";
        out += static_cast<char>(0x81);
        out += static_cast<char>(line.size());
        out += line;
    }
    return out;
}

// What a round of the client measured: the connection thread's CPU, the
// texts that arrived and the drains that found any.
struct Rounds {
    double thread_ns = 0;
    std::int64_t received = 0;
    std::int64_t drains_with_lines = 0;
};

// Each round: a loopback server writes with `write`, the client's connection
// takes it all, drained every `pause` as the window would.
template <typename Write>
Rounds run_rounds(benchmark::State& state, int count, Write write, std::chrono::microseconds pause) {
    net::io_context ioc;
    tcp::acceptor acceptor(ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
    const auto url = "ws://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/";
    Rounds out;
    for (auto _ : state) {
        std::thread server([&] {
            websocket::stream<tcp::socket> ws(acceptor.accept());
            ws.accept();
            write(ws.next_layer());
            // Held open until the client goes.
            boost::system::error_code ec;
            char byte;
            ws.next_layer().read_some(net::buffer(&byte, 1), ec);
        });
        // A thread of an earlier round may still be ending.
        const auto earlier = threads_cpu_ns("orlune-reseau");
        auto opened = session::make_platform_ws_client()->open(url, {}, [] {});
        if (!opened) {
            state.SkipWithError(opened.error().c_str());
            server.join();
            break;
        }
        std::vector<session::WsEvent> events;
        int texts = 0;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (texts < count && std::chrono::steady_clock::now() < limit) {
            opened->receiver->drain(events);
            out.drains_with_lines += !events.empty();
            for (const auto& e : events) texts += e.kind == session::WsEvent::Kind::Text;
            events.clear();
            std::this_thread::sleep_for(pause);
        }
        // Its whole life, the opening included, which is cheap next to the flood.
        for (const auto& [tid, ns] : threads_cpu_ns("orlune-reseau")) {
            if (!earlier.contains(tid)) out.thread_ns += static_cast<double>(ns);
        }
        out.received += texts;
        *opened = {};
        server.join();
        if (texts < count) state.SkipWithError("the lines did not all arrive");
    }
    return out;
}

void BM_NetworkThreadPerTextFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string frames = flood_frames(count);
    const Rounds r = run_rounds(
        state, count, [&](tcp::socket& socket) { net::write(socket, net::buffer(frames)); },
        std::chrono::microseconds(1000));
    state.counters["thread_ns_per_frame"] = r.thread_ns / static_cast<double>(std::max<std::int64_t>(r.received, 1));
    state.SetItemsProcessed(r.received);
}
BENCHMARK(BM_NetworkThreadPerTextFrame)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same lines, each written alone (its own TCP segment) at 40,000 a
// second, with a pause every four; the window drains 60 times a second.
void BM_NetworkThreadPerSegmentLine(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> frames;
    for (int i = 0; i < count; ++i) frames.push_back(flood_frames(1));
    const Rounds r = run_rounds(
        state, count,
        [&](tcp::socket& socket) {
            socket.set_option(tcp::no_delay(true));
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < count; ++i) {
                net::write(socket, net::buffer(frames[static_cast<std::size_t>(i)]));
                if ((i + 1) % 4 == 0) std::this_thread::sleep_until(start + std::chrono::microseconds(25) * (i + 1));
            }
        },
        std::chrono::microseconds(16667));
    state.counters["thread_ns_per_line"] = r.thread_ns / static_cast<double>(std::max<std::int64_t>(r.received, 1));
    state.counters["drains_per_round"] =
        static_cast<double>(r.drains_with_lines) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(r.received);
}
BENCHMARK(BM_NetworkThreadPerSegmentLine)->Arg(40000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
