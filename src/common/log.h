#pragma once
// Diagnostic log: spdlog to standard error; level from ORLUNE_LOG
// (error, warn, info, debug, trace; default warn). The player never sees it.
//
// Only log.cpp includes spdlog and formats: its templates cost seconds of
// compiling in every file that includes them (many more where the Windows
// build uses them header-only). The arguments travel as plain values and are
// formatted with fmt's usual {} syntax there, only when the level is on.
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>

namespace orlune {

// Installs the logger; safe to call more than once.
void init_logging();

enum class LogLevel : unsigned char { trace, debug, info, warn, error };

// Whether a message of this level reaches the log at all.
bool log_enabled(LogLevel level);

namespace log_detail {

// One argument of a log message, as fmt would see it.
struct Arg {
    enum class Kind : unsigned char { boolean, character, signed_int, unsigned_int, float32, float64, text, null_text };
    Kind kind;
    union {
        bool b;
        char c;
        long long i;
        unsigned long long u;
        float f;
        double d;
    };
    std::string_view s;

    Arg(bool v) : kind(Kind::boolean), b(v) {}
    Arg(char v) : kind(Kind::character), c(v) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Arg(T v) {
        if constexpr (std::is_signed_v<T>) {
            kind = Kind::signed_int;
            i = v;
        } else {
            kind = Kind::unsigned_int;
            u = v;
        }
    }
    Arg(float v) : kind(Kind::float32), f(v) {}
    Arg(double v) : kind(Kind::float64), d(v) {}
    Arg(const char* v) : kind(v != nullptr ? Kind::text : Kind::null_text), i(0), s(v != nullptr ? v : "") {}
    Arg(char* v) : Arg(static_cast<const char*>(v)) {}
    template <typename T>
        requires std::convertible_to<const T&, std::string_view> && (!std::is_pointer_v<T>)
    Arg(const T& v) : kind(Kind::text), i(0), s(v) {}
};

void write(LogLevel level, std::string_view format, std::initializer_list<Arg> args);

}  // namespace log_detail

// log_warn("réglages illisibles : {}", path): same format strings as fmt.
template <typename... Args>
void log_message(LogLevel level, std::string_view format, const Args&... args) {
    if (log_enabled(level)) log_detail::write(level, format, {log_detail::Arg(args)...});
}
template <typename... Args>
void log_trace(std::string_view format, const Args&... args) { log_message(LogLevel::trace, format, args...); }
template <typename... Args>
void log_debug(std::string_view format, const Args&... args) { log_message(LogLevel::debug, format, args...); }
template <typename... Args>
void log_info(std::string_view format, const Args&... args) { log_message(LogLevel::info, format, args...); }
template <typename... Args>
void log_warn(std::string_view format, const Args&... args) { log_message(LogLevel::warn, format, args...); }
template <typename... Args>
void log_error(std::string_view format, const Args&... args) { log_message(LogLevel::error, format, args...); }

}  // namespace orlune
