// Markup scanning on about 1 MB of game text, against std::regex versions of
// the same three patterns.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/markup/block_scanner.h"
#include "app/markup/layout_from_markup.h"
#include "app/markup/strip_formatting.h"
#include "app/model/color.h"
#include "common/text.h"

namespace {

using orlune::Color;
using orlune::LayoutJob;
using orlune::MarkupStyle;
using orlune::TextRun;

// Game messages of a few hundred bytes: room descriptions, fights, chat,
// with colour blocks, backgrounds, italics, icons and the odd stray marker.
const std::vector<std::string>& game_texts() {
    // Built on the first call and kept for the whole run, so every markup benchmark and every
    // agreement check sees exactly the same texts.
    static const std::vector<std::string> texts = [] {
        // Besides well-formed blocks, the pieces include a lone opening marker, a stray closing
        // marker, a bare '&' and a bare ']', so the scanners also meet markup that never
        // completes.
        const std::vector<std::string> pieces = {
            "Vous êtes sur la place du marché. ",
            "&CLR[#ffcc00]Un marchand&ECL vous salue. ",
            "Au nord, &CLR[#6fa8dc|it:1]la forêt des Murmures&ECL s'étend à perte de vue. ",
            "&CLR[bg:#400000|#ff4040]Le gobelin vous frappe !&ECL ",
            "Vous perdez &CLR[#f00]12&ECL points de vie. ",
            "&CLR[font:icon|#0f0]e9a1&ECL ",
            "&CLR[stk:#888|#aaa]ancienne quête&ECL ",
            "Sorties : &CLR[#0ff]nord&ECL, &CLR[#0ff]est&ECL, &CLR[#0ff]haut&ECL.\n",
            "Mira dit : « On se retrouve à l'auberge ? »\n",
            "&CLR[#f80]",
            "Un &ECL égaré & un crochet ] perdu. ",
        };
        std::vector<std::string> out;
        std::uint64_t state = 42;
        std::size_t total = 0;
        // Texts are added until their total reaches 1u << 20 = 1,048,576 bytes; the last text can
        // carry the total a little past that.
        while (total < (1u << 20)) {
            std::string text;
            // Each text grows by whole pieces until it holds at least 200 bytes, so most texts end
            // somewhat past 200.
            while (text.size() < 200) {
                // A fixed seed and a 64-bit linear congruential step, wrapping modulo 2^64, give
                // the same sequence of pieces on every run. The piece is taken from the high bits
                // (state >> 33) because the low bits of such a generator repeat with short
                // periods.
                state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                text += pieces[(state >> 33) % pieces.size()];
            }
            total += text.size();
            out.push_back(std::move(text));
        }
        return out;
    }();
    return texts;
}

// Many opening markers that never complete: each one must not rescan the text.
const std::string& hostile_text() {
    static const std::string text = [] {
        std::string t;
        while (t.size() < (1u << 20)) t += "&CLR[&CLR[#f00]x &CLR[]y\n";
        return t + "&ECL";
    }();
    return text;
}

// The sum of all game text sizes, recomputed on each call. It feeds SetBytesProcessed so that
// every scanner reports a byte rate over the same input.
std::int64_t total_bytes() {
    std::int64_t n = 0;
    for (const auto& t : game_texts()) n += static_cast<std::int64_t>(t.size());
    return n;
}

// Unmarked runs take this font size and light grey foreground. Both implementations receive the
// same style, so their runs can be compared field by field.
const MarkupStyle kStyle{15.0f, Color{224, 224, 224, 255}};

// std::regex versions, compiled once like the scanners' fixed patterns.
std::string strip_with_regex(const std::string& text) {
    // Removes each opening marker (up to its first ']') and each closing marker independently, so
    // unmatched markers are stripped too. BM_StripFormattingStdRegex checks that the result equals
    // strip_formatting before it times anything.
    static const std::regex rx(R"(&CLR\[[^\]]*\]|&ECL)");
    return std::regex_replace(text, rx, "");
}

// Reads an icon code point as 1 to 8 hex digits in either case, after an optional '+'. For
// example, "e9a1" gives 0xE9A1. Values above 0x10FFFF and the surrogate range 0xD800–0xDFFF are
// rejected, since append_utf8 needs a Unicode scalar value.
std::optional<char32_t> icon_code(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // With at most 8 digits, v stays within 32 bits (at most 0xFFFFFFFF) before the range check.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') v = v * 16 + static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') v = v * 16 + static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') v = v * 16 + static_cast<std::uint32_t>(c - 'A' + 10);
        else return std::nullopt;
    }
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(v);
}

void fill_with_regex(const MarkupStyle& style, const std::string& text, LayoutJob& job) {
    // Attributes must be non-empty and end at the first ']'. The content is matched lazily up to
    // the first closing marker on the same line, so an opener with no close on its line yields no
    // block and stays in the plain text.
    static const std::regex block(R"(&CLR\[([^\]]+)\]([^\n]*?)&ECL)");
    // The key is everything before the first colon and the value is the rest. A part with no colon
    // is read as a foreground colour.
    static const std::regex key_value(R"(([^:]+):([^\n]+))");
    const Color white{255, 255, 255, 255};
    TextRun plain;
    plain.size = style.font_size;
    plain.color = style.foreground;
    // pos is the end of the last consumed block; the gap between blocks becomes a plain run in the
    // base style.
    std::size_t pos = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), block), end; it != end; ++it) {
        const auto& m = *it;
        const auto start = static_cast<std::size_t>(m.position(0));
        if (start > pos) {
            TextRun r = plain;
            r.text = text.substr(pos, start - pos);
            job.runs.push_back(std::move(r));
        }
        TextRun run = plain;
        const std::string content = m.str(2);
        run.text = content;
        const std::string attrs = m.str(1);
        // Splits the attributes on '|' and applies each part in order. For example,
        // "bg:#400000|#ff4040" sets the background, then the colour.
        std::size_t from = 0;
        while (true) {
            const std::size_t bar = attrs.find('|', from);
            const std::string part = attrs.substr(from, bar == std::string::npos ? bar : bar - from);
            std::smatch kv;
            if (!std::regex_search(part, kv, key_value)) {
                // An unreadable colour falls back to the style's foreground, while unreadable bg
                // and stk colours below fall back to white.
                run.color = orlune::parse_css_color(part).value_or(style.foreground);
            } else if (kv.str(1) == "bg") {
                run.background = orlune::parse_css_color(kv.str(2)).value_or(white);
            } else if (kv.str(1) == "it") {
                run.italics = true;
            } else if (kv.str(1) == "stk") {
                run.strikethrough = orlune::Strikethrough{1.0f, orlune::parse_css_color(kv.str(2)).value_or(white)};
            } else if (kv.str(1) == "font" && kv.str(2) == "icon" && !content.empty()) {
                if (const auto code = icon_code(content)) {
                    run.text.clear();
                    orlune::append_utf8(run.text, *code);
                    run.family = orlune::FontFamily::Icons;
                }
            }
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
        job.runs.push_back(std::move(run));
        pos = start + static_cast<std::size_t>(m.length(0));
    }
    if (pos < text.size()) {
        TextRun r = plain;
        r.text = text.substr(pos);
        job.runs.push_back(std::move(r));
    }
}

void BM_StripFormatting(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& t : game_texts()) benchmark::DoNotOptimize(orlune::strip_formatting(t));
    }
    state.SetBytesProcessed(state.iterations() * total_bytes());
}
BENCHMARK(BM_StripFormatting)->Unit(benchmark::kMillisecond);

void BM_StripFormattingStdRegex(benchmark::State& state) {
    for (const auto& t : game_texts()) {
        // Every text is compared once before timing. Any disagreement skips the benchmark, so the
        // regex timing is only reported for matching output.
        if (strip_with_regex(t) != orlune::strip_formatting(t)) {
            state.SkipWithError("std::regex version disagrees");
            return;
        }
    }
    for (auto _ : state) {
        for (const auto& t : game_texts()) benchmark::DoNotOptimize(strip_with_regex(t));
    }
    state.SetBytesProcessed(state.iterations() * total_bytes());
}
BENCHMARK(BM_StripFormattingStdRegex)->Unit(benchmark::kMillisecond);

void BM_FillLayoutJob(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& t : game_texts()) {
            LayoutJob job;
            orlune::fill_layout_job_from_texts(kStyle, t, job);
            benchmark::DoNotOptimize(job.runs.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * total_bytes());
}
BENCHMARK(BM_FillLayoutJob)->Unit(benchmark::kMillisecond);

void BM_FillLayoutJobStdRegex(benchmark::State& state) {
    for (const auto& t : game_texts()) {
        LayoutJob ours;
        LayoutJob theirs;
        orlune::fill_layout_job_from_texts(kStyle, t, ours);
        fill_with_regex(kStyle, t, theirs);
        // The run vectors must be equal element by element, covering text, colours, italics,
        // strikethrough and family.
        if (ours.runs != theirs.runs) {
            state.SkipWithError("std::regex version disagrees");
            return;
        }
    }
    for (auto _ : state) {
        for (const auto& t : game_texts()) {
            LayoutJob job;
            fill_with_regex(kStyle, t, job);
            benchmark::DoNotOptimize(job.runs.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * total_bytes());
}
BENCHMARK(BM_FillLayoutJobStdRegex)->Unit(benchmark::kMillisecond);

}  // namespace

// Boxed panels and the input area append many texts to one job.
void BM_FillLayoutJobOneJob(benchmark::State& state) {
    for (auto _ : state) {
        LayoutJob job;
        // A single job collects the runs of all texts, so this measures appending into an
        // ever-growing run vector rather than starting empty each time.
        for (const auto& t : game_texts()) orlune::fill_layout_job_from_texts(kStyle, t, job);
        benchmark::DoNotOptimize(job.runs.data());
    }
    state.SetBytesProcessed(state.iterations() * total_bytes());
}
BENCHMARK(BM_FillLayoutJobOneJob)->Unit(benchmark::kMillisecond);

// Block search alone, without building runs.
void BM_BlockScan(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& t : game_texts()) {
            orlune::BlockScanner scanner(t);
            std::size_t n = 0;
            while (scanner.next()) ++n;
            benchmark::DoNotOptimize(n);
        }
    }
    state.SetBytesProcessed(state.iterations() * total_bytes());
}
BENCHMARK(BM_BlockScan)->Unit(benchmark::kMillisecond);

void BM_BlockScanStdRegex(benchmark::State& state) {
    static const std::regex block(R"(&CLR\[([^\]]+)\]([^\n]*?)&ECL)");
    for (auto _ : state) {
        for (const auto& t : game_texts()) {
            std::size_t n = 0;
            // Uses the same block pattern as fill_with_regex. The count is only kept from being
            // optimised away, not compared with the scanner's.
            for (std::sregex_iterator it(t.begin(), t.end(), block), end; it != end; ++it) ++n;
            benchmark::DoNotOptimize(n);
        }
    }
    state.SetBytesProcessed(state.iterations() * total_bytes());
}
BENCHMARK(BM_BlockScanStdRegex)->Unit(benchmark::kMillisecond);

void BM_HostileMarkers(benchmark::State& state) {
    for (auto _ : state) {
        // Both stripping and layout run on the hostile text in each iteration, while
        // SetBytesProcessed below counts its size only once per iteration.
        benchmark::DoNotOptimize(orlune::strip_formatting(hostile_text()));
        LayoutJob job;
        orlune::fill_layout_job_from_texts(kStyle, hostile_text(), job);
        benchmark::DoNotOptimize(job.runs.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(hostile_text().size()));
}
BENCHMARK(BM_HostileMarkers)->Unit(benchmark::kMillisecond);
