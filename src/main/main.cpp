// Start-up: logger, single instance, window, client, frame loop, last save.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image.h>

#include "app/a11y/a11y_bridge.h"
#include "app/client_app.h"
#include "app/connection/utc_offset.h"
#include "app/store/settings_store.h"
#include "app/store/transcript_writer.h"
#include "app/store/window_place.h"
#include "app/welcome/welcome_text_assets.h"
#include "common/local_time.h"
#include "common/log.h"
#include "embedded_assets.h"
#include "event_loop.h"
#include "sdl_window_shell.h"
#include "session/connection_threads.h"
#include "session/ws_client.h"
#include "single_instance.h"
#ifndef _WIN32
#include "open_anyway_dialog.h"
#endif
#include "sound/library.h"
#include "sound/sound_player.h"
#include "speech/speech_platform.h"

namespace {

// How long a dropped connection may take to close at exit: a server that
// answers its close does so in a few milliseconds; one that does not must
// not hold the process.
constexpr auto kConnectionCloseWait = std::chrono::milliseconds(250);

struct Icon {
    int width = 0;
    int height = 0;
    stbi_uc* pixels = nullptr;
    ~Icon() { stbi_image_free(pixels); }
};

// Where the window was last time, if it still fits on a screen.
std::optional<orlune::RestoredWindow> restored_place(const orlune::SettingsStore& store) {
    using namespace orlune;
    const auto text = store.get(kWindowStoreKey);
    const auto stored = text ? read_window_place(*text) : std::nullopt;
    if (!stored) return std::nullopt;
    std::vector<WindowPlace> screens;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0) screens.push_back({r.x, r.y, r.w, r.h});
    }
    return restore_window_place(*stored, screens, kMinWindowWidth, kMinWindowHeight);
}

// A first start: a comfortable size on the main screen.
orlune::WindowPlace first_place() {
    using namespace orlune;
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) {
        return WindowPlace{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kFirstWindowWidth, kFirstWindowHeight};
    }
    return first_window_place(WindowPlace{r.x, r.y, r.w, r.h});
}

#ifndef _WIN32
// Only a declined second copy tears its window down: a client that quits
// leaves that to the end of the process.
void tear_down_window(SDL_Window* window, SDL_GLContext gl) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
#endif

}  // namespace

int main(int, char**) {
    using namespace orlune;
    init_logging();

#ifdef _WIN32
    auto guard = single_instance::claim();
    if (!guard) return EXIT_SUCCESS;
#endif

    Icon icon;
    const auto png = assets::icon_png();
    if (!png.empty()) {
        int channels = 0;
        icon.pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &icon.width, &icon.height,
                                            &channels, 4);
        if (!icon.pixels) {
            std::fputs("Failed to load icon\n", stderr);
            std::abort();
        }
    }

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        log_error("SDL : {}", SDL_GetError());
        return EXIT_FAILURE;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SettingsStore store = SettingsStore::load(default_settings_path());
    WindowPlace place = first_place();
    std::optional<PlaceKeeper> keeper;
    if (auto restored = restored_place(store)) {
        place = restored->place;
        if (!restored->position_kept) place.x = place.y = SDL_WINDOWPOS_CENTERED;
        // A window manager's frame may move it in the first moments.
        if (restored->position_kept) keeper.emplace(place.x, place.y, 3.0);
    }
    SDL_Window* window = SDL_CreateWindow("Orlune", place.x, place.y, place.width, place.height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        log_error("fenêtre : {}", SDL_GetError());
        SDL_Quit();
        return EXIT_FAILURE;
    }
    SDL_SetWindowMinimumSize(window, kMinWindowWidth, kMinWindowHeight);
    if (icon.pixels) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels, icon.width, icon.height, 32,
                                                                  icon.width * 4, SDL_PIXELFORMAT_RGBA32);
        if (surface) {
            SDL_SetWindowIcon(window, surface);
            SDL_FreeSurface(surface);
        }
    }
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) {
        log_error("OpenGL : {}", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return EXIT_FAILURE;
    }
    SDL_GL_MakeCurrent(window, gl);
    SDL_GL_SetSwapInterval(1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the settings store keeps it
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.ConfigInputTextCursorBlink = false;  // no frames just to blink
    ImGui::StyleColorsDark();

    if (auto ini = store.get(kImGuiStoreKey)) ImGui::LoadIniSettingsFromMemory(ini->data(), ini->size());

    ImGui_ImplSDL2_InitForOpenGL(window, gl);
    ImGui_ImplOpenGL3_Init("#version 150");
    auto a11y = start_a11y_bridge(window);

#ifndef _WIN32
    // Asked in this window, which a screen reader reads.
    auto guard = single_instance::claim([&] { return ask_open_anyway_in_window(window, a11y.get()); });
    if (!guard) {
        SDL_HideWindow(window);
        a11y.reset();
        tear_down_window(window, gl);
        return EXIT_SUCCESS;
    }
#endif

    const Uint32 wake_event = SDL_RegisterEvents(1);
    auto shell = std::make_shared<SdlWindowShell>(window, wake_event);

    Platform platform;
    platform.ws = session::make_platform_ws_client();
    platform.shell = shell;
    platform.speech = make_platform_speech();
    platform.create_sound_player = [] { return sound::SoundPlayer::create(); };
    platform.local_sound_names = [] { return sound::local_sound_names(); };
    platform.utc_offset_seconds = local_utc_offset_seconds;
    platform.local_time = local_time_now;

    set_welcome_texts({assets::introduction_text(), assets::legal_text()});
    {
        ClientApp app(std::move(platform));
        app.restore_from(store);
        if (!store.get(kTranscriptStoreKey)) store.set(kTranscriptStoreKey, "oui");
        if (*store.get(kTranscriptStoreKey) != "non" && !store.file().empty()) {
            TranscriptOptions options;
            options.folder = TranscriptWriter::folder_beside(store.file());
            app.transcript = std::make_unique<TranscriptWriter>(std::move(options));
        }
        run_event_loop(LoopParts{window, shell.get(), &app, &store, wake_event, a11y.get(), keeper ? &*keeper : nullptr});
        SDL_HideWindow(window);
        save_store(app, window, store);
    }
    // The connection, dropped with the client, closes politely on its own
    // thread; it gets a moment, within the second the close may take.
    const auto dropped = std::chrono::steady_clock::now();
    // The accessibility thread may be seconds into a large tree: the bus
    // drops the window with the process instead.
    static_cast<void>(a11y.release());
    session::wait_for_connection_threads(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::max(std::chrono::steady_clock::duration::zero(),
                 dropped + kConnectionCloseWait - std::chrono::steady_clock::now())));
    // Everything kept is on disk: the settings were written and the
    // transcript's writer has ended. The process ends here rather than
    // through the C library's exit, which waits for the lock of every open
    // stream (a speech thread still reading its daemon's socket holds one);
    // the window, its GL context and the display go with the process, as
    // tearing them down took up to a second on a loaded machine.
    std::fflush(stderr);
    std::_Exit(EXIT_SUCCESS);
}
