// The frame's steps that need no window, in their fixed order.
#include <memory>

#include "app/client_app.h"
#include "app/frame/screen_layout.h"
#include "app/input/input_line_keys.h"
#include "app/journal/review.h"
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"
#include "app/model/theme_palette.h"
#include "app/shell/window_shell.h"
#include "common/text.h"
#include "speech/native_speech.h"

namespace orlune {

FramePlan ClientApp::update_before_panels(FrameInput& input) {
    FramePlan plan;
    plan.now = input.time;
    plan.width = input.width;
    plan.height = input.height;
    plan.enter = input.enter_pressed();
    const double now = input.time;

    // 1-2: made on the first frame.
    if (!focus_watch) focus_watch.emplace();
    if (!native_speech) make_native_speech();

    // 3: the window disappears at once; the loop ends after this frame.
    plan.hide_window = input.close_requested;

    // 4: review keys, taken only while there is something to review.
    if (!review_lines.empty()) {
        ReviewKeys keys;
        keys.up = input.take_press({Key::ArrowUp, false, true});
        keys.down = input.take_press({Key::ArrowDown, false, true});
        keys.end = input.take_press({Key::End, false, true});
        keys.home = input.take_press({Key::Home, false, true});
        review_keys_step(keys);
        for (int slot = 1; slot <= 10; ++slot) {
            const Key digit = static_cast<Key>(static_cast<int>(Key::Digit1) + slot - 1);
            if (input.take_press({digit, false, true})) quick_recall_step(slot, now);
        }
    }

    // 5: Ctrl+F1 reads the client's own keys. F1 is always taken; the
    // server's help is only asked for a screen reader.
    if (input.take_press({Key::F1, true})) speak_key_help();
    if (input.take_press({Key::F1}) && screen_reader && conn_state == ConnState::Online) {
        send_request(proto::KeyboardHelp{});
    }
    // F2: the top bar's facts and clocks aloud, for whoever cannot see it.
    if (input.take_press({Key::F2})) speak_world_facts();

    // 6: the journal window's keys; its layout comes with the panels.
    journal_window_keys(input, plan);
    book_reader_keys(input, plan);

    // 7: Ctrl alone silences the system voice.
    held_modifiers.follow(input.keys);
    CtrlInput ctrl_input{held_modifiers.ctrl,
                         held_modifiers.alt || held_modifiers.shift || input.typed_text || input.paste};
    for (const auto& event : input.keys) {
        if (event.key != Key::Control) ctrl_input.other = true;
    }
    watch_ctrl(ctrl_input);

    // 8
    focus_watch->begin_frame(input.focused);
    plan.away = focus_watch->away;

    // 9
    mask_focus_step(now);

    // 10
    if (platform.shell) {
        platform.shell->apply_visuals(background_color, theme_palette_for(background_color, foreground_color).text);
    }

    // 11-15: a frame that is closing the window takes nothing more from the
    // server; the close may also come while the messages are worked through.
    // Any key, released ones too: the keys of a line come a frame each.
    if (!input.close_requested) drain_network(now, input.typing() || !input.keys.empty());
    if (input.close_requested || (platform.shell && platform.shell->close_asked())) {
        plan.hide_window = true;
        plan.end_now = true;
        return plan;
    }
    book_handoff_step(input);
    post_open_reports();
    connection_timers(now);
    report_layout(input.width);
    report_clock();

    // 16
    const ScreenMode mode = screen_mode_of(in_game, prompt);
    plan.panels = plan_panels(*this, mode, input.width);

    // 17
    if (mode == ScreenMode::Welcome) {
        plan.tab_backward = input.take_press({Key::Tab, false, false, true});
        plan.tab_forward = input.take_press({Key::Tab});
        mirror_welcome();
    } else {
        announced_state.reset();
    }

    // Escape, when no completion wants it, puts the keyboard on the alarm
    // banner's stop button, else on the narrow window's command buttons,
    // and back from there.
    alarm_keys(input, plan);
    if (alarms.empty() && !plan.alarms_stopped && !(plan.panels.bottom_panel && completion) && compact &&
        mode == ScreenMode::Full) {
        plan.buttons_escape = input.take_press({Key::Escape});
    }

    // The input line's keys, read before the toolkit sees them.
    if (plan.panels.bottom_panel) {
        const auto keys = read_input_line_keys(input, input.input_field_focused, mask, completion.has_value());
        apply_input_line_keys(keys, plan);
    }
    return plan;
}

void ClientApp::update_after_panels(FramePlan& plan) {
    // 19: what the panels announced is spoken in this same frame (the
    // live region and the notices included).
    speak_pending();
    // 20
    if (plan.logout_requested) return_to_welcome(plan.now);
}

void ClientApp::dismiss_alarms() {
    alarms.clear();
    send_request(proto::AlarmStop{});
}

}  // namespace orlune
