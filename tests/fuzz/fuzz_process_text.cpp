// Game messages through the client without a window: the input is split at
// NUL bytes into messages, each handed to process_text as the network step
// would, with the speech step after them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <spdlog/spdlog.h>

#include "app/client_app.h"
#include "common/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every bad command is logged; the log is not what is tested here.
    orlune::init_logging();
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orlune::ClientApp app{orlune::Platform{}};
    app.in_game = true;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    double now = 0.0;
    for (;;) {
        const auto cut = rest.find('\0');
        app.process_text(std::string(rest.substr(0, cut)), now += 0.1);
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    app.speak_pending();
    return 0;
}
