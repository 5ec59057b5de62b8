#include "common/log.h"

#include <spdlog/sinks/stdout_sinks.h>

#include <cstdlib>
#include <string_view>

namespace orlune {

namespace {

spdlog::level::level_enum level_from_env() {
    const char* value = std::getenv("ORLUNE_LOG");
    if (value == nullptr) return spdlog::level::warn;
    std::string_view v(value);
    if (v == "error") return spdlog::level::err;
    if (v == "warn") return spdlog::level::warn;
    if (v == "info") return spdlog::level::info;
    if (v == "debug") return spdlog::level::debug;
    if (v == "trace") return spdlog::level::trace;
    return spdlog::level::warn;
}

}  // namespace

void init_logging() {
    auto logger = spdlog::get("orlune");
    if (!logger) {
        logger = spdlog::stderr_logger_mt("orlune");
        spdlog::set_default_logger(logger);
    }
    logger->set_pattern("%H:%M:%S.%e %l %v");
    logger->set_level(level_from_env());
}

}  // namespace orlune
