// The command reader on any text after "&CMD".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocol/cmd_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)orlune::proto::read_cmd_msg(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
