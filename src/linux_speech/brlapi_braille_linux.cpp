#include "linux_speech/brlapi_braille.h"

#include <brlapi.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "common/log.h"

namespace orlune {
namespace {

constexpr auto kRetryDelay = std::chrono::seconds(5);
// As a screen reader's braille message: shown a while, then the display
// goes back to the screen reader's own braille.
constexpr auto kMessageTime = std::chrono::seconds(4);

// BrlAPI's default handler ends the process on a protocol error.
void BRLAPI_STDCALL note_error(brlapi_handle_t*, int error, brlapi_packetType_t type, const void*, size_t) {
    log_debug("BrlAPI : erreur {} (paquet {})", error, type);
}

}  // namespace

// One connection to a server with a display worth writing to; it holds the
// display (tty mode, on the desktop's window path) only while a message shows.
struct BrlapiBraille::Display {
    std::vector<unsigned char> handle_storage = std::vector<unsigned char>(brlapi_getHandleSize());
    brlapi_handle_t* handle = reinterpret_cast<brlapi_handle_t*>(handle_storage.data());
    bool open = false;
    bool holding = false;

    ~Display() {
        if (open) brlapi__closeConnection(handle);
    }

    bool connect(const std::optional<std::string>& host) {
        brlapi_connectionSettings_t wanted = BRLAPI_SETTINGS_INITIALIZER;
        if (host) wanted.host = const_cast<char*>(host->c_str());
        if (brlapi__openConnection(handle, &wanted, nullptr) < 0) return false;
        open = true;
        brlapi__setExceptionHandler(handle, note_error);
        // brltty's stand-in driver for "no display" still claims a cell.
        char driver[64] = {};
        unsigned int columns = 0;
        unsigned int rows = 0;
        if (brlapi__getDriverName(handle, driver, sizeof driver) < 0 ||
            brlapi__getDisplaySize(handle, &columns, &rows) < 0) {
            return false;
        }
        if (std::string(driver) == "NoBraille" || columns == 0 || rows == 0) {
            log_info("BrlAPI : aucun afficheur braille connecté");
            return false;
        }
        log_info("BrlAPI : afficheur {} de {} cellules", driver, columns * rows);
        return true;
    }

    bool write(const std::string& line) {
        // The window path the desktop gives (WINDOWPATH), as screen readers use.
        if (!holding && brlapi__enterTtyModeWithPath(handle, nullptr, 0, nullptr) < 0) return false;
        holding = true;
        brlapi_writeArguments_t args = BRLAPI_WRITEARGUMENTS_INITIALIZER;
        args.regionBegin = 1;
        args.regionSize = 0;
        args.text = line.c_str();
        args.textSize = static_cast<int>(line.size());
        args.cursor = BRLAPI_CURSOR_OFF;
        args.charset = const_cast<char*>("UTF-8");
        // A negative size pads or cuts the text to the whole display.
        unsigned int columns = 0;
        unsigned int rows = 0;
        if (brlapi__getDisplaySize(handle, &columns, &rows) < 0) return false;
        args.regionSize = -static_cast<int>(columns * rows);
        return brlapi__write(handle, &args) >= 0;
    }

    void let_go() {
        if (holding) brlapi__leaveTtyMode(handle);
        holding = false;
    }
};

BrlapiBraille::BrlapiBraille(std::optional<std::string> host)
    : host_(std::move(host)), thread_([this] { run(); }) {}

BrlapiBraille::~BrlapiBraille() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BrlapiBraille::show(const std::string& line) {
    {
        std::lock_guard lock(mutex_);
        pending_ = line;
    }
    wake_.notify_one();
}

void BrlapiBraille::run() {
    pthread_setname_np(pthread_self(), "orlune-braille");
    // A server that goes away must not end the client: its socket's writes
    // fail instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    std::unique_ptr<Display> display;
    std::chrono::steady_clock::time_point not_before{};  // when to ask a server again
    for (;;) {
        std::string line;
        {
            std::unique_lock lock(mutex_);
            const auto ready = [this] { return stopping_ || pending_.has_value(); };
            if (display && display->holding) {
                if (!wake_.wait_for(lock, kMessageTime, ready)) {
                    display->let_go();
                    continue;
                }
            } else {
                wake_.wait(lock, ready);
            }
            if (stopping_) return;
            line = std::move(*pending_);
            pending_.reset();
        }
        // The line taken for the display; any older one was dropped.
        log_trace("BrlAPI : « {} »", line);
        if (!display) {
            // Asked again only now and then: most machines run no server.
            if (std::chrono::steady_clock::now() < not_before) continue;
            auto fresh = std::make_unique<Display>();
            if (!fresh->connect(host_)) {
                not_before = std::chrono::steady_clock::now() + kRetryDelay;
                continue;
            }
            display = std::move(fresh);
        }
        if (!display->write(line)) {
            log_debug("BrlAPI : écriture impossible, nouvelle connexion plus tard");
            display.reset();
            not_before = std::chrono::steady_clock::now() + kRetryDelay;
        }
    }
}

}  // namespace orlune
