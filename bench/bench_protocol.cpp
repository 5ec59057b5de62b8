// Batch decoding against bare libzstd, and command reading.
#include <benchmark/benchmark.h>
#include <zstd.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "protocol/cmd_reader.h"
#include "protocol/zstd_batch.h"

namespace {

using orlune::proto::kBatchOutputCap;

// 100,000 records of French game text with accents and colour markup,
// filling the batch to just under the cap.
const std::vector<std::byte>& big_batch() {
    // Compressed once on the first call and shared by all three decoding benchmarks.
    static const std::vector<std::byte> frame = [] {
        const char* words[] = {"la",     "forêt",  "sombre", "où",      "pluie", "tombe",  "sur",    "épée",
                               "vous",   "voyez",  "un",     "garde",   "près",  "porte",  "nord",   "château",
                               "l'aube", "éclaire", "chemin", "&CLR[#a0c0ff]", "&ECL", "très",  "bien", "à",
                               "île",    "cœur",   "déjà",   "marché",  "et",    "le",     "feu",    "crépite"};
        constexpr std::size_t kRecords = 100000;
        const std::size_t target = kBatchOutputCap - 64 * 1024;
        // Reserves 64 KiB under kBatchOutputCap, then splits that target evenly across the
        // records. The 4 bytes taken off each share pay for its length prefix, so the plain batch
        // stays under the cap.
        const std::size_t per_record = target / kRecords - 4;
        std::mt19937 rng(42);
        std::string plain;
        plain.reserve(kBatchOutputCap);
        for (std::size_t r = 0; r < kRecords; ++r) {
            std::string text;
            // Words are appended until the text reaches per_record bytes, then cut back to exactly
            // that length.
            while (text.size() < per_record) {
                text += words[rng() % std::size(words)];
                text += ' ';
            }
            // Cut back to a word boundary at or under the target length.
            while (text.size() > per_record) text.pop_back();
            while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
            // After dropping trailing continuation bytes (10xxxxxx), any remaining lead byte (0xC0
            // or above) is removed too, so each record ends on a whole UTF-8 character. For
            // example, a cut leaving both bytes of "ê" drops the whole character, and a cut
            // leaving only its first byte drops that byte.
            if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();
            const auto n = static_cast<std::uint32_t>(text.size());
            // A 4-byte little-endian length prefix; for n = 300 the bytes are 0x2C, 0x01, 0x00,
            // 0x00.
            const char len[4] = {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF),
                                 static_cast<char>(n >> 16 & 0xFF), static_cast<char>(n >> 24)};
            plain.append(len, 4);
            plain += text;
        }
        // ZSTD_compressBound gives the worst-case size, so one ZSTD_compress call at level 3 fits;
        // the vector is then cut to the bytes actually written.
        std::vector<std::byte> out(ZSTD_compressBound(plain.size()));
        const std::size_t n = ZSTD_compress(out.data(), out.size(), plain.data(), plain.size(), 3);
        out.resize(n);
        return out;
    }();
    return frame;
}

void BM_DecodeZstdBatch(benchmark::State& state) {
    const auto& frame = big_batch();
    std::size_t messages = 0;
    for (auto _ : state) {
        auto r = orlune::proto::decode_zstd_batch(frame);
        if (!r) {
            state.SkipWithError(r.error().c_str());
            break;
        }
        // This is the record count from the last successful iteration, reported as the "messages"
        // counter.
        messages = r->size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["messages"] = static_cast<double>(messages);
    // The rate counts decompressed bytes, taken from the content size that ZSTD_compress writes
    // into the frame header.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(ZSTD_getFrameContentSize(frame.data(), frame.size())));
}
BENCHMARK(BM_DecodeZstdBatch)->Unit(benchmark::kMillisecond);

// The floor: the same bytes through ZSTD_decompressStream into a buffer
// allocated once. The ratio of the two byte rates is the decoder's overhead.
void BM_BareZstdStream(benchmark::State& state) {
    const auto& frame = big_batch();
    std::unique_ptr<char[]> buffer(new char[kBatchOutputCap]);
    // The memset touches every page of the buffer before timing starts, so first-touch page faults
    // stay out of the loop.
    std::memset(buffer.get(), 0, kBatchOutputCap);
    ZSTD_DCtx* dctx = ZSTD_createDCtx();
    std::size_t produced = 0;
    for (auto _ : state) {
        // Resetting only the session clears frame state but keeps parameters, so each iteration
        // decodes the frame from its start.
        ZSTD_DCtx_reset(dctx, ZSTD_reset_session_only);
        ZSTD_inBuffer in{frame.data(), frame.size(), 0};
        ZSTD_outBuffer out{buffer.get(), kBatchOutputCap, 0};
        while (in.pos < in.size) {
            const std::size_t r = ZSTD_decompressStream(dctx, &out, &in);
            // Stops on an error or once the output is full, since further calls could make no
            // progress.
            if (ZSTD_isError(r) || out.pos == out.size) break;
        }
        produced = out.pos;
        benchmark::DoNotOptimize(buffer.get());
        // Makes the writes into buffer observable, so the decompression cannot be dropped as dead
        // work.
        benchmark::ClobberMemory();
    }
    ZSTD_freeDCtx(dctx);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(produced));
}
BENCHMARK(BM_BareZstdStream)->Unit(benchmark::kMillisecond);

// Both decoders in turn within each iteration, on processor time, so that a
// busy machine slows them alike; "ratio" is bare time over full time.
void BM_DecodeSpeedRatio(benchmark::State& state) {
    const auto& frame = big_batch();
    std::unique_ptr<char[]> buffer(new char[kBatchOutputCap]);
    std::memset(buffer.get(), 0, kBatchOutputCap);
    ZSTD_DCtx* dctx = ZSTD_createDCtx();
    double bare = 0;
    double full = 0;
    for (auto _ : state) {
        // std::clock counts this process's processor time, and the two halves run back to back, so
        // both are slowed alike by competing load.
        std::clock_t t0 = std::clock();
        ZSTD_DCtx_reset(dctx, ZSTD_reset_session_only);
        ZSTD_inBuffer in{frame.data(), frame.size(), 0};
        ZSTD_outBuffer out{buffer.get(), kBatchOutputCap, 0};
        while (in.pos < in.size) {
            const std::size_t r = ZSTD_decompressStream(dctx, &out, &in);
            if (ZSTD_isError(r) || out.pos == out.size) break;
        }
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
        std::clock_t t1 = std::clock();
        {
            auto r = orlune::proto::decode_zstd_batch(frame);
            benchmark::DoNotOptimize(r);
        }
        std::clock_t t2 = std::clock();
        bare += static_cast<double>(t1 - t0);
        full += static_cast<double>(t2 - t1);
    }
    ZSTD_freeDCtx(dctx);
    // For example, 40 ticks bare over 50 ticks full gives 0.8, meaning the full decoder runs at
    // 80% of the bare rate. The ratio is 0 if the clock never advanced.
    state.counters["ratio"] = full > 0 ? bare / full : 0;
}
BENCHMARK(BM_DecodeSpeedRatio)->Unit(benchmark::kMillisecond);

void BM_ReadThemeCommand(benchmark::State& state) {
    // A theme command mixing strings, numbers, booleans, a nested object of sounds and an array of
    // trigger objects, one pattern holding an escaped backslash.
    const std::string json =
        R"({"op":"theme","font_size":18,"background_color":"#101418","foreground_color":"#e8e6e3",)"
        R"("screen_reader":true,"speech_away":"urgent","builtin_voice":false,"voice_rate":110,)"
        R"("voice_name":"Microsoft Hortense Desktop","sounds":true,"sound_events":{"porte":"portes/grince.ogg",)"
        R"("pluie":"meteo/pluie.ogg","orage":"meteo/tonnerre.ogg","combat":"combat/epee.ogg",)"
        R"("mort":"combat/mort.ogg","message":"ui/message.wav","arrivee":"ui/arrivee.wav"},)"
        R"("sound_triggers":[{"pattern":"*vous attaque*","sound":"combat/alerte.ogg"},)"
        R"({"pattern":"^(\\w+) vous dit","kind":"regex","sound":"ui/dit.wav"},)"
        R"({"pattern":"*cloche*","kind":"joker","sound":"lieux/cloche.ogg"},)"
        R"({"pattern":"*loup*hurle*","sound":"faune/loup.ogg"}]})";
    for (auto _ : state) {
        auto r = orlune::proto::read_cmd_msg(json);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(json.size()));
}
BENCHMARK(BM_ReadThemeCommand);

// A status list of a million entries (13 MB) and a map of 900,000 rooms
// (16 MB), read whole and read with their lists stored only as far as the
// client keeps them (64 KiB of entries, 20,000 rooms): the rest is still
// checked, not stored.
const std::string& long_command(bool rooms) {
    static const std::string list = [] {
        std::string json = R"({"op":"who","entries":[)";
        // Builds entries "who 0", "who 1", …, with a comma before every entry but the first.
        for (int i = 0; i < 1000000; ++i) json += (i ? ",\"who " : "\"who ") + std::to_string(i) + "\"";
        return json + "]}";
    }();
    static const std::string map = [] {
        std::string json = R"({"op":"map","rooms":[)";
        for (int i = 0; i < 900000; ++i) {
            // Each room is an array of six integers. The first two run from -158 to 158 across a
            // 317 by 317 grid, and the third rises by one per full grid (100489 = 317 × 317). For
            // example, i = 100490 gives [-157,-158,1,1,5,0].
            json += (i ? ",[" : "[") + std::to_string(i % 317 - 158) + "," + std::to_string(i / 317 % 317 - 158) + "," +
                    std::to_string(i / 100489) + "," + std::to_string(1 + i % 10) + "," + std::to_string(i % 9) + "," +
                    std::to_string(i % 2) + "]";
        }
        return json + "]}";
    }();
    return rooms ? map : list;
}

void BM_ReadLongCommand(benchmark::State& state) {
    // range(0) == 1 selects the map and range(1) == 1 applies the caps; otherwise the
    // default-constructed caps are used.
    const std::string& json = long_command(state.range(0) == 1);
    orlune::proto::ListCaps caps;
    // The caps are 65,536, 1,048,576 and 20,000, in ListCaps' field order.
    if (state.range(1) == 1) caps = orlune::proto::ListCaps{64u << 10, 1u << 20, 20000};
    for (auto _ : state) {
        auto r = orlune::proto::read_cmd_msg(json, {}, caps);
        if (!r) {
            state.SkipWithError(r.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(json.size()));
}
// ArgsProduct runs all four combinations of list or map, whole or capped.
BENCHMARK(BM_ReadLongCommand)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"rooms", "capped"})->Unit(benchmark::kMillisecond);

}  // namespace
