// The question as a small dialog in the client's first window: the
// question, then "Oui" and "Non" with "Non" focused. A screen reader reads
// the question as the name of the group around the focused button.
#include "main/open_anyway_dialog.h"

#include <algorithm>
#include <optional>

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "app/a11y/a11y_bridge.h"
#include "app/a11y/a11y_tree.h"
#include "app/a11y/screen_reader_key_gate.h"
#include "app/model/frame_input.h"
#include "main/font_atlas.h"
#include "main/open_anyway_choice.h"

namespace orlune {
namespace {

// Used both to build the atlas and to pick the font for drawing, so the two must stay equal;
// kMargin serves as the outer margin, the gap above the buttons and the gap between them.
constexpr float kFontSize = 18.0f;
constexpr float kMargin = 24.0f;
const ImVec2 kButtonSize(120.0f, 44.0f);

// Keys outside this list give nothing and are dropped; Shift+Tab still arrives as SDLK_TAB, so it
// toggles the focus like Tab.
std::optional<Key> question_key(SDL_Keycode code) {
    switch (code) {
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::ArrowLeft;
    case SDLK_RIGHT: return Key::ArrowRight;
    case SDLK_UP: return Key::ArrowUp;
    case SDLK_DOWN: return Key::ArrowDown;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE: return Key::Escape;
    default: return std::nullopt;
    }
}

// Only key presses, key releases and text are told apart for the screen reader's key gate; every
// other event counts as Other.
WindowEventKind event_kind(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN: return WindowEventKind::KeyPress;
    case SDL_KEYUP: return WindowEventKind::KeyRelease;
    case SDL_TEXTINPUT: return WindowEventKind::Text;
    default: return WindowEventKind::Other;
    }
}

// Reads the item submitted last, so it must be called right after that item and before the next
// one.
A11yRect item_bounds() {
    const ImVec2 a = ImGui::GetItemRectMin();
    const ImVec2 s = ImGui::GetItemRectSize();
    return {a.x, a.y, s.x, s.y};
}

// One button; the focused one wears the navigation frame.
bool question_button(const char* label, bool focused) {
    // The border colour is pushed only for the focused button but the border width always is, so
    // each pop mirrors its push; an unfocused button gets a zero-width border.
    if (focused) ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(1, 1, 1, 1));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, focused ? 3.0f : 0.0f);
    const bool clicked = ImGui::Button(label, kButtonSize);
    ImGui::PopStyleVar();
    if (focused) ImGui::PopStyleColor();
    return clicked;
}

}  // namespace

// The atlas is built before the loop, so the toolkit's context must already exist.
bool ask_open_anyway_in_window(SDL_Window* window, A11yBridge* a11y) {
    using single_instance::kOpenAnywayQuestion;
    using single_instance::OpenAnywayChoice;
    const GuiFonts fonts = build_font_atlas(kFontSize);
    OpenAnywayChoice choice;
    ScreenReaderKeyGate gate;
    A11yTree tree;
    const std::uint64_t root = a11y_id("window");
    const std::uint64_t group = a11y_id("seconde_copie");
    const std::uint64_t yes_id = a11y_id("seconde_copie_oui");
    const std::uint64_t no_id = a11y_id("seconde_copie_non");

    while (!choice.answer) {
        SDL_Event e;
        // Redrawn on every event and twice a second: cheap, and the
        // accessibility tree follows the window's focus.
        bool any = SDL_WaitEventTimeout(&e, 500) != 0;
        // The first event comes from the wait, then the queue is drained with polls before
        // anything is drawn.
        while (any) {
            bool passes = true;
            if (a11y) {
                // A key the screen reader takes is reported to the gate and goes no further.
                if (auto taken = a11y->screen_reader_key(e)) {
                    gate.screen_reader_answered(*taken);
                    passes = false;
                }
            }
            // System window-manager events are never handled, and the gate may hold back the
            // others.
            if (passes && e.type != SDL_SYSWMEVENT && gate.passes(event_kind(e))) {
                if (e.type == SDL_QUIT ||
                    (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
                    // Closing answers "Non"; the rest of the queue is still drained, then the loop
                    // ends without drawing.
                    choice.close();
                } else if (e.type == SDL_KEYDOWN) {
                    // Only presses act, so holding a key repeats its effect through key repeat.
                    if (auto key = question_key(e.key.keysym.sym)) choice.press(*key);
                } else if (e.type != SDL_KEYUP && e.type != SDL_TEXTINPUT) {
                    // The mouse; the keys are the choice's alone.
                    ImGui_ImplSDL2_ProcessEvent(&e);
                }
            }
            any = SDL_PollEvent(&e) != 0;
        }
        if (choice.answer) break;

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        const float width = static_cast<float>(w);
        // The tree is rebuilt from nothing each frame, and it is marked active only while the
        // window has input focus.
        tree.clear();
        tree.window_active = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
        A11yNode frame = a11y_node(root, std::nullopt, A11yRole::Window, "Orlune");
        frame.bounds = {0, 0, width, static_cast<float>(h)};
        tree.add(std::move(frame));

        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width, static_cast<float>(h)));
        // NoNav keeps the toolkit's own keyboard navigation out; the focus shown is the choice's.
        ImGui::Begin("##seconde_copie", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoNav);
        {
            ScopedFont font(fonts, FontFamily::Proportional, kFontSize);
            ImGui::SetCursorPos(ImVec2(kMargin, kMargin));
            // The wrap limit never drops below kMargin + 100: a window 80 wide wraps at 124, past
            // its right edge.
            ImGui::PushTextWrapPos(std::max(width - kMargin, kMargin + 100.0f));
            ImGui::TextUnformatted(kOpenAnywayQuestion);
            ImGui::PopTextWrapPos();
            // The group covers the whole window and carries the question as its name, so it is
            // read with whichever button has focus.
            A11yNode box = a11y_node(group, root, A11yRole::Group, kOpenAnywayQuestion);
            box.bounds = {0, 0, width, static_cast<float>(h)};
            tree.add(std::move(box));
            A11yNode text = a11y_node(a11y_id("seconde_copie_question"), group, A11yRole::Label, kOpenAnywayQuestion);
            text.bounds = item_bounds();
            tree.add(std::move(text));

            // The invisible item adds a kMargin-high gap below the question; X is reset before
            // each item so both start at the margin.
            ImGui::SetCursorPosX(kMargin);
            ImGui::Dummy(ImVec2(1, kMargin));
            ImGui::SetCursorPosX(kMargin);
            // A click sets the answer in the middle of drawing; the frame still finishes and is
            // published, and the loop test then ends it.
            if (question_button("Oui", choice.yes_focused)) choice.click(true);
            A11yNode yes = a11y_node(yes_id, group, A11yRole::Button, "Oui");
            yes.focused = choice.yes_focused;
            yes.bounds = item_bounds();
            ImGui::SameLine(0.0f, kMargin);
            if (question_button("Non", !choice.yes_focused)) choice.click(false);
            A11yNode no = a11y_node(no_id, group, A11yRole::Button, "Non");
            no.focused = !choice.yes_focused;
            no.bounds = item_bounds();
            // Both buttons join the tree only once each has read its own bounds right after being
            // drawn.
            tree.add(std::move(yes));
            tree.add(std::move(no));
        }
        ImGui::End();
        ImGui::Render();
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
        // The viewport is in framebuffer pixels: a 400×200 display at scale 2 gives 800×400.
        glViewport(0, 0, static_cast<int>(display.x * scale.x), static_cast<int>(display.y * scale.y));
        glClearColor(26 / 255.0f, 26 / 255.0f, 26 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(window);
        // The tree is published after the swap, so it matches what was just shown.
        if (a11y) a11y->publish(tree);
    }
    // The client builds its own fonts; the renderer makes its objects,
    // the font texture among them, again on its next frame.
    ImGui_ImplOpenGL3_DestroyDeviceObjects();
    // The loop only ends once an answer is held, so this read always has a value.
    return *choice.answer;
}

}  // namespace orlune
