/*
 * Sends diagnostic messages to standard error through one spdlog logger named orlune, which
 * init_logging sets up with its level read from ORLUNE_LOG. Callers check log_enabled before
 * building any arguments. write then loads the already-typed Arg values into fmt's dynamic
 * argument store, formats the message once, and hands the finished text to the default logger.
 */
#include "common/log.h"

#include <fmt/args.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace orlune {

namespace {

spdlog::level::level_enum level_from_env() {
    const char* value = std::getenv("ORLUNE_LOG");
    // Unset or unrecognised values fall back to warn, and so do other letter cases such as
    // "DEBUG".
    if (value == nullptr) return spdlog::level::warn;
    std::string_view v(value);
    if (v == "error") return spdlog::level::err;
    if (v == "warn") return spdlog::level::warn;
    if (v == "info") return spdlog::level::info;
    if (v == "debug") return spdlog::level::debug;
    if (v == "trace") return spdlog::level::trace;
    return spdlog::level::warn;
}

spdlog::level::level_enum to_spdlog(LogLevel level) {
    switch (level) {
        case LogLevel::trace: return spdlog::level::trace;
        case LogLevel::debug: return spdlog::level::debug;
        case LogLevel::info: return spdlog::level::info;
        case LogLevel::warn: return spdlog::level::warn;
        case LogLevel::error: return spdlog::level::err;
    }
    // Reached only for a LogLevel value outside the five named ones.
    return spdlog::level::err;
}

}  // namespace

void init_logging() {
    auto logger = spdlog::get("orlune");
    // spdlog refuses a second logger of the same name, so a repeated call reuses the registered
    // one and only resets its pattern and level.
    if (!logger) {
        logger = spdlog::stderr_logger_mt("orlune");
        spdlog::set_default_logger(logger);
    }
    logger->set_pattern("%H:%M:%S.%e %l %v");
    logger->set_level(level_from_env());
}

bool log_enabled(LogLevel level) { return spdlog::default_logger_raw()->should_log(to_spdlog(level)); }

namespace log_detail {

void write(LogLevel level, std::string_view format, std::initializer_list<Arg> args) {
    using Kind = Arg::Kind;
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    // No named arguments are ever pushed, hence the zero.
    store.reserve(args.size(), 0);
    for (const Arg& a : args) {
        switch (a.kind) {
            case Kind::boolean: store.push_back(a.b); break;
            case Kind::character: store.push_back(a.c); break;
            case Kind::signed_int: store.push_back(a.i); break;
            case Kind::unsigned_int: store.push_back(a.u); break;
            case Kind::float32: store.push_back(a.f); break;
            case Kind::float64: store.push_back(a.d); break;
            case Kind::text: store.push_back(fmt::string_view(a.s.data(), a.s.size())); break;
            // fmt refuses a null pointer, as it would have at the call.
            case Kind::null_text: store.push_back(static_cast<const char*>(nullptr)); break;
        }
    }
    auto* logger = spdlog::default_logger_raw();
    std::string text;
    // A format string that does not match its arguments throws here rather than inside spdlog.
    try {
        text = fmt::vformat(fmt::string_view(format.data(), format.size()), store);
    } catch (const std::exception& e) {
        // What spdlog does with a message it cannot format.
        logger->log(spdlog::level::err, fmt::format("[*** LOG ERROR ***] [{}] [{}]", e.what(), format));
        return;
    }
    logger->log(to_spdlog(level), spdlog::string_view_t(text.data(), text.size()));
}

}  // namespace log_detail

}  // namespace orlune
