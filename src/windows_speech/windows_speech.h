#pragma once
// The Windows speech back-ends, each made by one function. Defined in the
// *_win.cpp files of this folder.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "speech/jaws.h"
#include "speech/nvda_client.h"
#include "speech/voice_engine.h"

namespace orlune {

// Initialises COM for the calling thread in single-threaded apartment mode;
// repeated calls are harmless.
void com_init();

std::wstring to_wide(std::string_view text);
std::string from_wide(std::wstring_view text);

// The NVDA controller library beside the program; nothing when it is missing
// or incomplete.
std::unique_ptr<NvdaClient> load_nvda_client();

// JAWS through "FreedomSci.JawsApi"; nothing is created until the first text.
std::unique_ptr<Jaws> make_jaws();

// The SAPI voice; nothing when it cannot be created.
std::unique_ptr<VoiceEngine> make_sapi_voice();

// Names of the installed French SAPI voices (COM must be initialised on the
// calling thread).
std::vector<std::string> french_voice_names_now();

}  // namespace orlune
