#include "speech/speech_trace.h"

#include <string>

#include "common/log.h"
#include "common/text_excerpt.h"

namespace orlune {
namespace {

// The start of a text is enough to follow what was said; a flood of long
// texts must not turn into a flood of log.
constexpr std::size_t kTraceExcerpt = 160;

// One log line per text, whatever its line feeds.
std::string one_line(std::string_view whole) {
    const std::string text = log_excerpt(whole, kTraceExcerpt);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

}  // namespace

void trace_speech(std::string_view backend, bool interrupt, std::string_view text) {
    if (!log_enabled(LogLevel::debug)) return;
    log_debug("parole {} interruption={} : {}", backend, interrupt ? "oui" : "non",
                  one_line(text));
}

void trace_speech_dropped(std::string_view text, std::string_view reason) {
    if (!log_enabled(LogLevel::debug)) return;
    log_debug("parole perdue ({}) : {}", reason, one_line(text));
}

}  // namespace orlune
