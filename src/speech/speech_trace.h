#pragma once
// A debug-level trace of every text handed to a speech back-end, for support:
// "parole nvda interruption=oui : <text>".
#include <string_view>

namespace orlune {

void trace_speech(std::string_view backend, bool interrupt, std::string_view text);
void trace_speech_dropped(std::string_view text, std::string_view reason);

}  // namespace orlune
