#include "event_loop.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include "common/log.h"

#include "app/a11y/a11y_bridge.h"
#include "app/a11y/a11y_tree.h"
#include "app/a11y/screen_reader_key_gate.h"
#include "app/client_app.h"
#include "app/frame/event_batch.h"
#include "app/frame/frame_gui.h"
#include "app/frame/frame_pacer.h"
#include "app/frame/motion_pacing.h"
#include "app/frame/typing_target.h"
#include "app/gui/gui_frame.h"
#include "app/incoming/theme_limits.h"
#include "app/markup/strip_formatting.h"
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"
#include "app/shell/end_watch.h"
#include "app/store/settings_store.h"
#include "app/store/map_strip_height.h"
#include "app/store/window_place.h"
#include "speech/speech_platform.h"
#include "font_atlas.h"
#include "sdl_window_shell.h"

namespace orlune {
namespace {

constexpr double kSaveEvery = 30.0;
// How old the settings the end watch writes may be, when a frame holds the
// window thread past the end's deadline.
constexpr double kKeepEvery = 1.0;
// ImGui settles hovering and sizes a frame or two after input.
constexpr int kFramesAfterInput = 2;
// A wait this long with nothing due is the window at rest.
constexpr double kIdleWait = 0.5;

std::optional<Key> key_of(const SDL_Keysym& sym) {
    // The digits by place: on a French keyboard the top row types & é " …
    if (sym.scancode >= SDL_SCANCODE_1 && sym.scancode <= SDL_SCANCODE_0) {
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (sym.scancode - SDL_SCANCODE_1));
    }
    switch (sym.sym) {
    case SDLK_UP: return Key::ArrowUp;
    case SDLK_DOWN: return Key::ArrowDown;
    case SDLK_LEFT: return Key::ArrowLeft;
    case SDLK_RIGHT: return Key::ArrowRight;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    case SDLK_f: return Key::F;
    case SDLK_F6: return Key::F6;
    case SDLK_F7: return Key::F7;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_TAB: return Key::Tab;
    case SDLK_SPACE: return Key::Space;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return Key::Control;
    default: return Key::Other;
    }
}

bool is_key_event(const SDL_Event& e) { return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP; }

bool is_enter(const SDL_Event& e) {
    return e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER;
}

BatchEvent batch_event(const SDL_Event& e) {
    BatchEvent b;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const auto mod = e.key.keysym.mod;
        b.kind = e.type == SDL_KEYDOWN ? BatchEvent::Kind::KeyPress : BatchEvent::Kind::KeyRelease;
        b.scancode = static_cast<int>(e.key.keysym.scancode);
        b.enter = is_enter(e);
        b.ctrl = (mod & KMOD_CTRL) != 0;
        b.alt = (mod & KMOD_ALT) != 0;
        b.shift = (mod & KMOD_SHIFT) != 0;
        b.super = (mod & KMOD_GUI) != 0;
        break;
    }
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING: b.kind = BatchEvent::Kind::Text; break;
    default: break;
    }
    return b;
}

// What the player did: drawn at once, never held for the display's pace.
bool is_player_input(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_WINDOWEVENT:
    case SDL_QUIT: return true;
    default: return false;
    }
}

// Whether a frame can take anything now: a held key at the front of the
// queue keeps everything behind it waiting, in order.
bool frame_ready(const std::deque<SDL_Event>& queue, bool hold_typing) {
    return !queue.empty() && EventBatch(hold_typing).take(batch_event(queue.front()));
}

std::vector<SDL_Event> take_batch(std::deque<SDL_Event>& queue, bool hold_typing) {
    std::vector<SDL_Event> batch;
    EventBatch rule(hold_typing);
    while (!queue.empty() && rule.take(batch_event(queue.front()))) {
        batch.push_back(queue.front());
        queue.pop_front();
    }
    return batch;
}

FrameInput read_input(const std::vector<SDL_Event>& batch, const LoopParts& parts, const GuiState& gui,
                      bool& had_input) {
    FrameInput input;
    input.time = SdlWindowShell::clock_seconds();
    for (const auto& e : batch) {
        switch (e.type) {
        case SDL_QUIT:
            input.close_requested = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) input.close_requested = true;
            // Where the window believes it stands: mouse tests place it by that.
            if (e.window.event == SDL_WINDOWEVENT_MOVED) log_trace("fenêtre en ({}, {})", e.window.data1, e.window.data2);
            had_input = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const auto mod = e.key.keysym.mod;
            KeyEvent key;
            key.key = *key_of(e.key.keysym);
            key.pressed = e.type == SDL_KEYDOWN;
            key.ctrl = (mod & KMOD_CTRL) != 0;
            key.alt = (mod & KMOD_ALT) != 0;
            key.shift = (mod & KMOD_SHIFT) != 0;
            if (key.pressed && key.ctrl && e.key.keysym.sym == SDLK_v) input.paste = true;
            input.keys.push_back(key);
            had_input = true;
            break;
        }
        case SDL_TEXTINPUT:
            input.typed_text = true;
            had_input = true;
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_TEXTEDITING:
            had_input = true;
            break;
        default:
            break;
        }
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(parts.window, &w, &h);
    input.width = static_cast<float>(w);
    input.height = static_cast<float>(h);
    input.focused = (SDL_GetWindowFlags(parts.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    input.input_field_focused = gui.input_focused;
    input.journal_text_focused = gui.journal_text_focused;
    input.journal_find_focused = gui.journal_find_focused;
    input.journal_caret_line = gui.journal_caret_line;
    input.book_focused = gui.book_focused;
    input.book_text_focused = gui.book_text_focused;
    input.alarm_stop_focused = gui.alarm_stop_focused;
    input.buttons_focused = gui.buttons_focused;
    return input;
}

WindowEventKind kind_of(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN: return WindowEventKind::KeyPress;
    case SDL_KEYUP: return WindowEventKind::KeyRelease;
    case SDL_TEXTINPUT: return WindowEventKind::Text;
    default: return WindowEventKind::Other;
    }
}

// The screen reader sees each key before the client does, and keeps the
// ones it takes. Raw system events go no further.
bool reaches_client(const SDL_Event& e, A11yBridge* a11y, ScreenReaderKeyGate& gate) {
    if (a11y) {
        if (auto taken = a11y->screen_reader_key(e)) {
            gate.screen_reader_answered(*taken);
            return false;
        }
    }
    if (e.type == SDL_SYSWMEVENT) return false;
    return gate.passes(kind_of(e));
}

float atlas_size(float font_size) { return std::clamp(font_size, kMinFontSize, kMaxFontSize); }

}  // namespace

void fill_store(const ClientApp& app, SDL_Window* window, SettingsStore& store) {
    app.keep_in(store);
    store.set(kImGuiStoreKey, ImGui::SaveIniSettingsToMemory());
    // A maximised or full-screen window keeps the place it had before.
    if (window && !(SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN))) {
        WindowPlace place;
        SDL_GetWindowPosition(window, &place.x, &place.y);
        SDL_GetWindowSize(window, &place.width, &place.height);
        store.set(kWindowStoreKey, write_window_place(place));
    }
}

void save_store(const ClientApp& app, SDL_Window* window, SettingsStore& store) {
    fill_store(app, window, store);
    if (auto saved = store.save(); !saved) log_warn("réglages non enregistrés : {}", saved.error());
}

void run_event_loop(const LoopParts& parts) {
    ClientApp& app = *parts.app;
    SdlWindowShell& shell = *parts.shell;
    GuiState gui_state;
    if (const auto text = parts.store->get(kMapStripStoreKey)) {
        if (const auto height = read_map_strip_height(*text)) gui_state.map_strip_height = *height;
    }
    GuiFonts fonts = build_font_atlas(app.font_size);
    A11yTree tree;  // kept across frames for its storage
    std::deque<SDL_Event> queue;
    ScreenReaderKeyGate key_gate;
    int extra_frames = 1;
    int typing_frames = 0;
    std::uint64_t frames = 0;
    FramePacer pacer(shell.frame_interval());
    double last_save = SdlWindowShell::clock_seconds();
    bool running = true;
    bool told_idle = false;
    // The settings as a save would write them, handed to the end watch.
    double last_kept = SdlWindowShell::clock_seconds();
    auto fill = [&] {
        fill_store(app, parts.window, *parts.store);
        parts.store->set(kMapStripStoreKey, write_map_strip_height(gui_state.map_strip_height));
    };
    auto keep_for_the_end = [&] {
        if (parts.end_watch) parts.end_watch->keep(parts.store->contents());
    };
    if (parts.end_watch) {
        fill();
        keep_for_the_end();
    }
    // A close asked for while a frame works: the rest of it is not shown.
    // What arrived before still reaches the transcript and the review list.
    auto ends_early = [&] {
        if (!shell.close_asked()) return false;
        SDL_HideWindow(parts.window);
        app.keep_before_client_ends();
        return true;
    };

    while (running) {
        const bool hold_typing = app.input_handoff_pending(SdlWindowShell::clock_seconds());
        if (!frame_ready(queue, hold_typing) && extra_frames == 0) {
            const double now = SdlWindowShell::clock_seconds();
            double wait = last_save + kSaveEvery - now;
            if (auto deadline = shell.next_deadline()) wait = std::min(wait, *deadline - now);
            // Nothing to draw for a while: work that waited for a quiet
            // window may start.
            if (wait >= kIdleWait && !told_idle && app.platform.speech) {
                app.platform.speech->window_idle();
                told_idle = true;
            }
            SDL_Event e;
            const int ms = static_cast<int>(std::clamp(std::ceil(wait * 1000.0), 0.0, 3600000.0));
            if (SDL_WaitEventTimeout(&e, ms) && reaches_client(e, parts.a11y, key_gate)) queue.push_back(e);
        }
        // A raw system event is only readable until the next poll.
        for (SDL_Event e; SDL_PollEvent(&e);) {
            if (reaches_client(e, parts.a11y, key_gate)) queue.push_back(e);
        }

        const double now = SdlWindowShell::clock_seconds();
        if (now - last_save >= kSaveEvery) {
            // The disk is the writer thread's business; the frame goes on.
            fill();
            parts.store->save_in_background();
            keep_for_the_end();
            last_save = now;
        }
        const auto deadline = shell.next_deadline();
        const bool due = deadline && *deadline <= now;
        if (!frame_ready(queue, hold_typing) && extra_frames == 0 && !due) continue;
        const bool input_waiting = std::any_of(queue.begin(), queue.end(), is_player_input);
        if (const auto wait = pacer.wait_before_frame(now, input_waiting)) {
            // Input arriving meanwhile ends the wait; the rest waits with it.
            SDL_Event e;
            const int ms = static_cast<int>(std::ceil(*wait * 1000.0));
            if (SDL_WaitEventTimeout(&e, std::max(ms, 1)) && reaches_client(e, parts.a11y, key_gate)) queue.push_back(e);
            continue;
        }

        bool hold_typing_now = app.input_handoff_pending(now);
        const bool text_waiting =
            std::any_of(queue.begin(), queue.end(), [](const SDL_Event& e) { return e.type == SDL_TEXTINPUT; });
        // A line that has not taken the keyboard after a few frames never
        // will: the text then goes on as before rather than wait for ever.
        const KeyboardHolders held{gui_state.input_focused, gui_state.journal_text_focused,
                                   gui_state.book_focused || gui_state.book_text_focused, gui_state.alarm_stop_focused};
        typing_frames = text_waiting && typing_goes_to_input_line(app, held) ? typing_frames + 1 : 0;
        if (typing_frames > 0 && typing_frames <= 4) {
            // The line takes the keyboard in this frame or the next; the
            // text waits for it, and a frame follows to give it.
            gui_state.focus_input = true;
            gui_state.buttons_focused = false;
            hold_typing_now = true;
            extra_frames = std::max(extra_frames, 1);
        }
        auto batch = take_batch(queue, hold_typing_now);
        bool had_input = false;
        FrameInput input = read_input(batch, parts, gui_state, had_input);
        if (input.close_requested) SDL_HideWindow(parts.window);
        if (parts.place && parts.place->active(now)) {
            int x = 0;
            int y = 0;
            int top = 0;
            int left = 0;
            SDL_GetWindowPosition(parts.window, &x, &y);
            if (SDL_GetWindowBordersSize(parts.window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
            if (const auto to = parts.place->correction(x, y, left, top, now)) {
                SDL_SetWindowPosition(parts.window, to->first, to->second);
            }
            // The frame may come later, and a move may bring no event.
            if (parts.place->active(now)) shell.request_repaint_after(0.2);
        }
        shell.begin_frame();
        shell.clear_deadline_before(input.time);
        // Minimised or hidden, a frame still drains the network, runs the
        // timers, speaks and feeds the accessibility tree; it draws nothing.
        const bool shown = (SDL_GetWindowFlags(parts.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;

        FramePlan plan = app.update_before_panels(input);
        if (plan.end_now) {
            SDL_HideWindow(parts.window);
            // What arrived before the close still reaches the transcript and
            // the review list.
            app.keep_before_client_ends();
            break;
        }
        // After the messages: a theme's new size is drawn sharp in the frame
        // that applies it, not scaled until the next input wakes the window.
        if (atlas_size(app.font_size) != fonts.base_size) {
            fonts = build_font_atlas(app.font_size);
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            ImGui_ImplOpenGL3_CreateFontsTexture();
        }
        if (plan.hide_window) SDL_HideWindow(parts.window);

        // The toolkit only sees what the client's own keys left, and not the
        // character an Alt chord of the client's types (Alt+1 gives "1").
        std::size_t key_index = 0;
        bool drop_text = false;
        for (auto& e : batch) {
            if (e.type == parts.wake_event) continue;
            if (e.type == SDL_TEXTINPUT && std::exchange(drop_text, false)) continue;
            if (is_key_event(e)) {
                const KeyEvent& key = input.keys[key_index];
                drop_text = e.type == SDL_KEYDOWN && key.consumed && key.alt && !key.ctrl;
                if (!input.reaches_toolkit(key_index++)) continue;
            }
            ImGui_ImplSDL2_ProcessEvent(&e);
            if (is_key_event(e)) {
                // The backend reads the live modifiers, which already know of
                // releases still waiting in the queue: a quick Ctrl+A would
                // reach the field as a plain A. The event's own state is right.
                ImGuiIO& io = ImGui::GetIO();
                io.KeyCtrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
                io.KeyShift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
                io.KeyAlt = (e.key.keysym.mod & KMOD_ALT) != 0;
                io.KeySuper = (e.key.keysym.mod & KMOD_GUI) != 0;
            }
        }
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();

        tree.clear();
        tree.window_active = input.focused;
        GuiFrame gui{fonts, gui_state, tree};
        draw_frame(app, plan, gui);
        if (ends_early()) break;

        ImGui::Render();
        if (shown) {
            const ImVec2 display = ImGui::GetIO().DisplaySize;
            const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
            glViewport(0, 0, static_cast<int>(display.x * scale.x), static_cast<int>(display.y * scale.y));
            glClearColor(app.background_color.r / 255.0f, app.background_color.g / 255.0f,
                         app.background_color.b / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
            SDL_GL_SwapWindow(parts.window);
            ++frames;
            // The window tests count these to prove that a window at rest draws nothing.
            log_trace("image {} dessinée", frames);
        }
        pacer.drew(input.time);
        // What moves on screen asks for its next frame at its own pace.
        const ScreenMotion motion = screen_motion(app, plan, shown, shell.take_next_frame_request());
        if (const auto at = next_motion_frame(motion, input.time, shell.frame_interval())) shell.request_repaint_at(*at);
        if (ends_early()) break;
        if (parts.a11y) parts.a11y->publish(tree);

        if (parts.end_watch && input.time - last_kept >= kKeepEvery) {
            fill();
            keep_for_the_end();
            last_kept = input.time;
        }

        if (had_input) {
            extra_frames = kFramesAfterInput;
        } else if (extra_frames > 0) {
            --extra_frames;
        }
        if (input.close_requested) running = false;
    }
    // The save at close comes after the loop: the strip's height goes with it.
    parts.store->set(kMapStripStoreKey, write_map_strip_height(gui_state.map_strip_height));
    log_info("session : {} messages reçus, {} images dessinées", app.texts_received, frames);
    // The flood benchmark checks that the journal ends where the server did.
    if (!app.journal.empty()) {
        if (const auto* last = std::get_if<TextEntry>(&app.journal.back())) {
            log_info("dernière entrée du journal : {}", strip_formatting(last->text));
        }
    }
}

}  // namespace orlune
