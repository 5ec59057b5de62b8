#pragma once
// The SSML document handed to NVDA.
#include <string>
#include <string_view>

namespace orlune {

// "&", "<" and ">" as entities; quotes are left alone.
std::string ssml_escape(std::string_view line);

// Each line escaped, lines joined by a medium break, in a French <speak>.
std::string ssml_document(std::string_view text);

}  // namespace orlune
