// The four markup functions and the UTF-8 check on any game text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/markup/markup.h"
#include "protocol/utf8_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)orlune::proto::check_utf8(text);
    (void)orlune::strip_formatting(text);
    (void)orlune::parse_colored_chars(orlune::Color{224, 224, 224, 255}, text);
    (void)orlune::split_leading_spaces(text);
    orlune::LayoutJob job;
    orlune::fill_layout_job_from_texts(orlune::MarkupStyle{}, text, job);
    return 0;
}
