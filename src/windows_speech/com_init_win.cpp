#include <windows.h>
#include <objbase.h>

#include "windows_speech/windows_speech.h"

namespace orlune {

void com_init() {
    // S_FALSE or RPC_E_CHANGED_MODE on a thread already initialised: both fine.
    (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

}  // namespace orlune
