#include "app/markup/layout_from_markup.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "app/markup/block_scanner.h"
#include "app/markup/key_value.h"
#include "app/model/color.h"
#include "app/model/contrast.h"
#include "common/text.h"

namespace orlune {
namespace {

constexpr Color kWhite{255, 255, 255, 255};

// An unsigned 32-bit hexadecimal number with one optional leading "+",
// accepted only when it is a Unicode scalar value.
std::optional<char32_t> parse_icon_code(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(value);
}

void apply_attributes(const MarkupStyle& style, std::string_view attributes, std::string_view content,
                      TextRun& run) {
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = attributes.find('|', start);
        const std::string_view part = attributes.substr(start, bar == std::string_view::npos ? bar : bar - start);
        if (const auto kv = match_key_value(part)) {
            if (kv->key == "bg") {
                run.background = parse_css_color(kv->value).value_or(kWhite);
            } else if (kv->key == "it") {
                run.italics = true;
            } else if (kv->key == "stk") {
                run.strikethrough = Strikethrough{1.0f, parse_css_color(kv->value).value_or(kWhite)};
            } else if (kv->key == "font" && kv->value == "icon" && !content.empty()) {
                if (const auto code = parse_icon_code(content)) {
                    run.text.clear();
                    append_utf8(run.text, *code);
                    run.family = FontFamily::Icons;
                }
            }
        } else {
            run.color = parse_css_color(part).value_or(style.foreground);
        }
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
}

// A colour meant for a dark background may land on a light one, or the
// reverse: its hue is kept, its lightness moved just enough to read.
Color readable_color(Color color, Color background) {
    // Texts repeat a handful of colours: the last few answers are kept.
    struct Seen {
        Color color, background, readable;
        bool used = false;
    };
    thread_local Seen seen[8];
    thread_local std::size_t next = 0;
    for (const Seen& s : seen) {
        if (s.used && s.color == color && s.background == background) return s.readable;
    }
    const Color readable = with_min_contrast(color, background, kServerColorContrast);
    seen[next] = Seen{color, background, readable, true};
    next = (next + 1) % std::size(seen);
    return readable;
}

}  // namespace

void fill_layout_job_from_texts(const MarkupStyle& style, std::string_view text, LayoutJob& job) {
    // Called for every visible entry on every frame: find the blocks first so
    // the runs are allocated once.
    thread_local std::vector<ColorBlock> blocks;
    blocks.clear();
    BlockScanner scanner(text);
    while (const auto block = scanner.next()) blocks.push_back(*block);
    // Callers append many texts to one job: keep the growth geometric.
    const std::size_t needed = job.runs.size() + 2 * blocks.size() + 1;
    if (needed > job.runs.capacity()) job.runs.reserve(std::max(needed, 2 * job.runs.capacity()));

    auto append_run = [&](std::string_view part) -> TextRun& {
        return job.runs.emplace_back(std::string(part), FontFamily::Monospace, style.font_size, style.foreground);
    };
    const std::size_t first = job.runs.size();
    std::size_t pos = 0;
    for (const ColorBlock& block : blocks) {
        if (block.start > pos) append_run(text.substr(pos, block.start - pos));
        apply_attributes(style, block.attributes, block.content, append_run(block.content));
        pos = block.end;
    }
    if (pos < text.size()) append_run(text.substr(pos));
    if (style.background) {
        for (std::size_t i = first; i < job.runs.size(); ++i) {
            TextRun& run = job.runs[i];
            run.color = readable_color(run.color, run.background.value_or(*style.background));
        }
    }
    // A rare huge text should not pin its block list for the whole run.
    if (blocks.capacity() > 4096) blocks = {};
}

}  // namespace orlune
