#pragma once
// Finding the NVDA controller library. Only full paths beside the program are
// tried: a bare or relative name would let Windows pick up a library planted
// in the working directory.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orlune {

// The candidate paths, in order, for the program at `exe_path`; none when the
// path has no folder.
std::vector<std::wstring> nvda_library_candidates(std::wstring_view exe_path);

inline constexpr std::array<const char*, 5> kNvdaEntryPoints = {
    "nvdaController_testIfRunning", "nvdaController_speakSsml", "nvdaController_speakText",
    "nvdaController_cancelSpeech", "nvdaController_brailleMessage"};

// The five entry points of the first candidate that loads, in the order of
// kNvdaEntryPoints; nothing when none loads or it lacks one of them (later
// candidates are then not tried). `load` gives a library handle or null;
// `lookup` gives an entry point or null.
std::optional<std::array<void*, 5>> find_nvda_entry_points(
    const std::vector<std::wstring>& candidates,
    const std::function<void*(const std::wstring&)>& load,
    const std::function<void*(void* library, const char* name)>& lookup);

}  // namespace orlune
