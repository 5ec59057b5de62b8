/*
 * Builds the NVDA library paths from the program's folder and takes the entry points from the
 * first that loads; loading and lookup are supplied by the caller, so they can be replaced.
 */
#include "windows_speech/nvda_loader.h"

namespace orlune {

std::vector<std::wstring> nvda_library_candidates(std::wstring_view exe_path) {
    // Either separator counts: "C:\\jeu\\x.exe" gives the folder "C:\\jeu\\".
    const std::size_t slash = exe_path.find_last_of(L"\\/");
    if (slash == std::wstring_view::npos) return {};
    const std::wstring folder(exe_path.substr(0, slash + 1));
    return {folder + L"nvdaControllerClient.dll",
            folder + L"vendor\\nvda-controller-client\\x64\\nvdaControllerClient.dll"};
}

std::optional<std::array<void*, 5>> find_nvda_entry_points(
    const std::vector<std::wstring>& candidates,
    const std::function<void*(const std::wstring&)>& load,
    const std::function<void*(void* library, const char* name)>& lookup) {
    for (const std::wstring& path : candidates) {
        void* library = load(path);
        if (!library) continue;
        std::array<void*, 5> entry_points{};
        for (std::size_t i = 0; i < kNvdaEntryPoints.size(); ++i) {
            entry_points[i] = lookup(library, kNvdaEntryPoints[i]);
            // One missing entry point ends the search; later candidates are not tried.
            if (!entry_points[i]) return std::nullopt;
        }
        return entry_points;
    }
    return std::nullopt;
}

}  // namespace orlune
