// The four markup functions and the UTF-8 check on any game text. Beyond
// crashes: stripping removes exactly the markers (checked against the
// pattern that defines them) and never adds a byte, and the layout and the
// character list agree on the visible text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <re2/re2.h>

#include "app/markup/markup.h"
#include "protocol/utf8_check.h"

namespace {

// A scalar value back to UTF-8.
void append_utf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool valid = !orlune::proto::check_utf8(text);

    const std::string stripped = orlune::strip_formatting(text);
    static const RE2 markers("&CLR\\[[^\\]]*\\]|&ECL", RE2::Latin1);
    std::string expected(text);
    RE2::GlobalReplace(&expected, markers, "");
    if (stripped != expected || stripped.size() > text.size()) std::abort();

    const auto chars = orlune::parse_colored_chars(orlune::Color{224, 224, 224, 255}, text);
    (void)orlune::split_leading_spaces(text);
    orlune::LayoutJob job;
    orlune::fill_layout_job_from_texts(orlune::MarkupStyle{}, text, job);

    // Icons replace their block's content; any other text reads the same
    // through both.
    if (valid && text.find("icon") == std::string_view::npos) {
        std::string laid_out;
        for (const auto& run : job.runs) laid_out += run.text;
        std::string listed;
        for (const auto& c : chars) append_utf8(c.ch, listed);
        if (laid_out != listed) std::abort();
    }
    return 0;
}
