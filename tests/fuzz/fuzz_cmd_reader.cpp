// The command reader on any text after "&CMD"; and the same text read with
// small list caps, which must accept or refuse it alike, for the same reason,
// and keep its capped lists' first items.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "protocol/cmd_reader.h"

namespace {

// The whole reading's lists cut to the length of the capped reading's.
template <class T>
void trim_like(T& whole, const T& capped) {
    if constexpr (requires { whole.entries; }) {
        whole.entries.resize(std::min(whole.entries.size(), capped.entries.size()));
    }
    if constexpr (requires { whole.lines; }) whole.lines.resize(std::min(whole.lines.size(), capped.lines.size()));
    if constexpr (requires { whole.rooms; }) whole.rooms.resize(std::min(whole.rooms.size(), capped.rooms.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto whole = orlune::proto::read_cmd_msg(text);
    const auto capped = orlune::proto::read_cmd_msg(text, {}, orlune::proto::ListCaps{8, 8, 2});
    if (static_cast<bool>(whole) != static_cast<bool>(capped)) __builtin_trap();
    if (!whole) {
        if (whole.error() != capped.error()) __builtin_trap();
        return 0;
    }
    if (whole->index() != capped->index()) __builtin_trap();
    std::visit([&](auto& w) { trim_like(w, std::get<std::decay_t<decltype(w)>>(*capped)); }, *whole);
    if (!(*whole == *capped)) __builtin_trap();
    return 0;
}
