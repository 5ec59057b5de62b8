// A named mutex marks a running client; it is never locked, only its
// existence matters. Kernel handles fit in 32 bits (HandleToLong), which is
// what lets the guard keep one in an int.
#include "single_instance.h"

#include <windows.h>

namespace orlune::single_instance {
namespace {

void close_handle(int handle) {
    if (handle >= 0) CloseHandle(LongToHandle(handle));
}

}  // namespace

Guard& Guard::operator=(Guard&& other) noexcept {
    if (this != &other) {
        close_handle(handle_);
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

Guard::~Guard() { close_handle(handle_); }

std::optional<Guard> claim() {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\OrluneClient");
    if (mutex == nullptr || mutex == INVALID_HANDLE_VALUE) return std::nullopt;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return Guard(HandleToLong(mutex));

    const int answer = MessageBoxW(
        nullptr,
        L"Orlune est d\u00e9j\u00e0 ouvert dans une autre fen\u00eatre. Les deux parleraient en m\u00eame "
        L"temps \u00e0 votre lecteur d'\u00e9cran. En ouvrir un second quand m\u00eame ?",
        L"Orlune", MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
    if (answer == IDYES) return Guard(HandleToLong(mutex));
    CloseHandle(mutex);
    return std::nullopt;
}

}  // namespace orlune::single_instance
