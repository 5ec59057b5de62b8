#pragma once
// The one application object: every piece of client state lives here. Only
// the GUI thread touches it. Behaviour is split by area into the .cpp files
// of src/app/<area>/.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/a11y/a11y_text_style.h"
#include "app/model/book_data.h"
#include "app/model/color.h"
#include "app/model/command_bounds.h"
#include "app/model/completion.h"
#include "app/model/conn_state.h"
#include "app/model/entry.h"
#include "app/model/frame_input.h"
#include "app/model/journal_find_state.h"
#include "app/model/keyboard_place.h"
#include "app/model/map_data.h"
#include "app/model/quick_recall.h"
#include "app/model/screen_mode.h"
#include "app/model/state_bounds.h"
#include "common/local_time.h"
#include "protocol/messages.h"
#include "protocol/zstd_batch.h"
#include "session/ws_client.h"
#include "sound/sound_settings.h"
#include "speech/speech_types.h"

namespace orlune {

class WindowShell;
struct FramePlan;
struct ButtonAction;
struct ReviewKeys;
struct InputLineKeys;
class NativeSpeech;
class VoiceEngine;
class TranscriptWriter;
class SettingsStore;
class SpeechPlatform;
namespace sound {
class SoundPlayer;
}

// The outside world as the client reaches it. The product fills it with the
// real platform objects; tests fill it with recording stand-ins.
struct Platform {
    std::shared_ptr<session::WsClient> ws;
    std::shared_ptr<WindowShell> shell;
    std::shared_ptr<SpeechPlatform> speech;
    // SoundPlayer::create; nothing when no audio output can be opened.
    std::function<std::unique_ptr<sound::SoundPlayer>()> create_sound_player;
    // The player's own sound names, sorted.
    std::function<std::vector<std::string>()> local_sound_names;
    // The local time zone's offset from UTC, in seconds.
    std::function<long()> utc_offset_seconds;
    // The local wall clock; the top bar shows no clock without it.
    std::function<LocalTime()> local_time;
};

// The record kept between runs under the key "app".
struct StoredRecord {
    std::uint64_t news_total = 0;
    bool map_floating = false;
    bool operator==(const StoredRecord&) const = default;
};
std::string write_stored_record(const StoredRecord& record);
std::optional<StoredRecord> read_stored_record(const std::string& text);

// Commands kept for ArrowUp, oldest first.
inline constexpr std::size_t kHistoryLimit = 100;
// Where the lines of the previous runs end in the review list.
inline constexpr const char* kPreviousSessionMark = "— Session précédente —";

// Server address: ORLUNE_SERVEUR when it starts with ws:// or wss://.
std::string server_url_from_env();

class ClientApp {
public:
    explicit ClientApp(Platform platform);
    ~ClientApp();
    ClientApp(const ClientApp&) = delete;
    ClientApp& operator=(const ClientApp&) = delete;

    Platform platform;

    // ---- Connection ------------------------------------------------------
    std::string server_url;
    std::optional<session::WsConnection> connection;
    std::vector<session::WsEvent> pending_events;
    // The messages of a batch not handled yet, and the time the batch
    // arrived at, which all its messages keep.
    std::optional<proto::ZstdBatch> pending_batch;
    double pending_batch_time = 0.0;
    ConnState conn_state = ConnState::Connecting;
    bool connect_started = false;
    std::optional<double> connect_deadline;
    std::optional<double> retry_at;
    double retry_delay = 2.0;
    double last_frame_time = 0.0;
    std::optional<std::string> refused_notice;
    std::optional<std::string> recover_token;
    // When the current connection opened; a session lost soon after is
    // taken for a failed attempt.
    double online_since = 0.0;
    std::optional<std::vector<proto::VoiceInfo>> sent_voices;
    std::optional<std::vector<std::string>> last_local_sounds;
    bool local_sounds_dirty = true;

    // ---- Server data -----------------------------------------------------
    std::string prompt;
    std::string who_text, group_text, exped_text, bless_text, curs_text, inter_text;
    std::optional<proto::WorldFacts> world_facts;
    std::vector<proto::NewsArticle> news;
    std::uint64_t news_offset = 0;
    std::uint64_t news_total = 0;
    // A page was asked for and its answer has not arrived yet; then, the
    // answer arrived and waits for the welcome screen to announce it.
    bool news_page_asked = false;
    bool news_page_arrived = false;
    std::vector<std::pair<std::string, std::string>> alarms;  // (title, message)
    // The stop button holds the keyboard from where it was (Escape); it goes
    // back there once the alarms are stopped or left.
    std::optional<KeyboardPlace> alarm_return;
    // The alarms that came since the last frame's speech, to be spoken as
    // one text: together, one alarm would cut off the one before.
    std::string alarm_speech;
    BookData book;
    // The reader takes the keyboard when next drawn: a book arrived, or F7;
    // its text rather than its chapter list when it held the keyboard there.
    bool book_focus_requested = false;
    bool book_focus_text = false;
    // A book that arrives waits for the typing to pause before it takes the
    // keyboard: until then the input line keeps it, so no key is lost.
    std::optional<double> book_handoff_at;
    MapData map;
    // Hands out the map's and the book's revisions: none repeats in a run, so
    // a panel's kept form never matches data that replaced what it was made of.
    std::uint64_t revisions = 0;
    // The kinds of bound already logged, one bit each.
    std::uint32_t bounds_logged = 0;

    // ---- Theme settings --------------------------------------------------
    float font_size = 15.0f;
    // An out-of-range size is logged once, not on every theme.
    bool theme_size_warned = false;
    Color background_color{26, 26, 26, 255};
    Color foreground_color{224, 224, 224, 255};
    bool screen_reader = false;
    SpeechAway speech_away = SpeechAway::Silent;
    VoiceSettings voice_settings;
    sound::SoundSettings sound_settings;

    // ---- Frame loop and layout -------------------------------------------
    bool in_game = false;
    bool compact = false;
    std::optional<std::uint16_t> text_columns;
    std::optional<proto::Layout> sent_layout;
    std::optional<std::int32_t> sent_clock;
    std::optional<bool> seen_mask;
    std::optional<double> focus_input_at;
    bool map_floating = false;
    HeldModifiers held_modifiers;

    // ---- Journal ---------------------------------------------------------
    std::deque<Entry> journal;
    // The journal's text bytes, kept as entries come and go: a flood of
    // small texts must not add them all up again for each one.
    std::size_t journal_bytes = 0;
    std::optional<std::string> journal_window_text;
    // The look of the window's text, from the review lines' own.
    A11yStyleRuns journal_window_styles;
    bool journal_window_opening = false;
    // Ctrl+F in the journal window; gone when the window closes.
    std::optional<JournalFindState> journal_find;
    // The journal window's text takes the keyboard back, its caret kept.
    bool journal_focus_back = false;

    // ---- Input line ------------------------------------------------------
    std::string input;
    std::vector<std::string> history;
    std::optional<std::size_t> history_pos;
    std::string history_stash;
    std::optional<Completion> completion;
    std::optional<std::string> completion_request;
    bool mask = false;
    // Set when the input's text was replaced (history, completion); the input
    // field moves its caret to the end and clears it.
    bool input_caret_to_end = false;

    // ---- Welcome screen --------------------------------------------------
    bool welcome_focused = false;
    bool legal_open = false;
    std::optional<ConnState> announced_state;
    // The player asked for a connection attempt; its outcome is spoken
    // even when it is the state already announced.
    bool retry_asked = false;

    // ---- Speech ----------------------------------------------------------
    std::unique_ptr<NativeSpeech> native_speech;
    std::unique_ptr<VoiceEngine> voice_engine;
    std::optional<FocusWatch> focus_watch;
    std::vector<SpeechItem> speech_queue;
    std::vector<std::string> announcements;
    std::optional<std::string> status_announcement;
    std::vector<std::string> review_lines;
    // The look of each review line as the journal shows it, beside it; none
    // for a line whose look is not known (an earlier run's, an alarm's).
    std::vector<A11yStyleRuns> review_styles;
    std::size_t review_pos = 0;
    QuickRecall quick_recall;
    std::uint64_t missed_while_away = 0;
    // Every message handled, game text or command: the flood benchmark's count.
    std::uint64_t texts_received = 0;
    bool was_away = false;

    // ---- Sound -----------------------------------------------------------
    std::unique_ptr<sound::SoundPlayer> sound_player;
    bool sound_player_failed = false;

    // ---- Persistence -----------------------------------------------------
    StoredRecord stored_record() const;
    // What outlives the run in the settings store: the record, the review
    // list and the command history. A masked line is in neither list.
    void keep_in(SettingsStore& store) const;
    // At start: the map's place, the history, and the review list followed
    // by the mark of the previous session.
    void restore_from(const SettingsStore& store);
    // The session transcript; absent when the player turned it off.
    std::unique_ptr<TranscriptWriter> transcript;

    // ---- Connection lifecycle (src/app/connection) ------------------------
    void connect(double now);
    void go_offline(const std::string& reason, double now);
    // An error or a close: ends the session. A session that had settled
    // says nothing of the server, so one attempt starts at once, unannounced.
    void lose_connection(const std::string& reason, double now);
    // `typing`: the frame holds the player's keys, which a huge message
    // would hold up; it waits for a frame without them.
    void drain_network(double now, bool typing = false);
    void post_open_reports();
    void connection_timers(double now);
    void end_session();
    void send_request(const proto::ReqMsg& request);
    void reconnect_now(double now);
    void return_to_welcome(double now);
    // Frame steps 14 and 15: the layout and clock reports.
    void report_layout(float window_width);
    void report_clock();

    // ---- Incoming messages (src/app/incoming) -----------------------------
    void process_text(std::string message, double now);
    // The JSON of a "&CMD" text read and cut to the bounds; touches no
    // state, so the connection's thread reads the large ones as they arrive.
    static session::ReadCommand read_command(std::string_view json, const std::function<bool()>& stop = {});
    // A command read (here or where it arrived): applied, or its refusal logged.
    void take_command(session::ReadCommand read, double now);
    void apply_cmd(proto::CmdMsg command, double now);
    // The same for a command already cut to the bounds.
    void apply_bounded_cmd(proto::CmdMsg command, double now);
    void push_entry_with_interrupt(Entry entry, bool interrupt);
    sound::SoundPlayer* usable_sound_player();
    void apply_theme(const proto::ThemeParams& theme);
    // A new alarm's title and message: into the review list, and waiting
    // for speak_alarms.
    void announce_alarm(const std::string& title, const std::string& message);
    // The alarms that came in this frame, in one text cutting off what was
    // being said, with the way to stop them.
    void speak_alarms();
    // A book arrived: its title and the way in and out are spoken, and the
    // reader asks for the keyboard.
    void announce_book(double now);
    // The byte bounds of what is kept (app/model/state_bounds.h): each cuts
    // with the mark and logs the first cut of its kind.
    bool keep_within(std::string& text, std::size_t limit, StateBound kind);
    void note_bound(StateBound kind);
    void note_bounds(BoundsMet met);
    void bound_entry(Entry& entry);
    void bound_command(proto::CmdMsg& command);

    // ---- Input line (src/app/input) ---------------------------------------
    // True when the text is the return command.
    bool send_command(const std::string& text, ScreenMode mode);
    // A command button used: Send goes out as a command, Fill waits in the
    // input line for the player to complete it.
    void apply_button_action(const ButtonAction& action, FramePlan& plan);
    void apply_completion();
    // Recording in the history; also ends history browsing.
    void record_command(const std::string& text);
    // Key handlers, pure state changes; see input_caret_to_end.
    void on_history_keys(bool up, bool down);
    void on_completion_key(bool backwards);
    void on_completion_escape();
    // The server's answer to a complete request.
    void receive_completions(proto::Completions answer);

    // ---- Welcome screen (src/app/welcome) ---------------------------------
    void mirror_welcome();
    void welcome_activate(double now);
    // The news panel's buttons: asks for the page at offset.
    void ask_news_page(std::uint64_t offset);
    // A page asked for that arrived is announced, once.
    void announce_news_page();

    // ---- Frame loop (src/app/frame) ---------------------------------------
    // The frame up to the panels, needing no window; the keys it handles
    // are marked consumed in `input`.
    FramePlan update_before_panels(FrameInput& input);
    // After the panels: speech, then the return to the welcome screen.
    void update_after_panels(FramePlan& plan);
    void review_keys_step(const ReviewKeys& keys);
    // Alt+1 … Alt+0 (slot 1 … 10): the review cursor stays where it is.
    void quick_recall_step(int slot, double now);
    void journal_window_keys(FrameInput& input, FramePlan& plan);
    // F3, Shift+F3 or Enter in the find field: the next match, older or
    // newer than the caret's line, read aloud; "Aucun résultat" otherwise.
    void journal_find_step(bool older, std::optional<std::size_t> caret_line);
    void book_reader_keys(FrameInput& input, FramePlan& plan);
    // Typing keeps a pending book hand-off waiting.
    void book_handoff_step(const FrameInput& input);
    // The reader may take the keyboard in this frame.
    bool book_takes_keyboard() const { return book_focus_requested && !book_handoff_at; }
    // Escape and Enter while alarms are shown: Escape brings the keyboard to
    // the stop button and back, Enter on the button stops the alarms.
    void alarm_keys(FrameInput& input, FramePlan& plan);
    // The stop button lets the keyboard go: back where it came from. True
    // when that is the input line.
    bool give_back_alarm_keyboard();
    void mask_focus_step(double now);
    // While the input field hands the focus over after a mask change, no
    // field has the keyboard: keys must wait for it rather than be lost.
    bool input_handoff_pending(double now) const;
    void apply_input_line_keys(const InputLineKeys& keys, FramePlan& plan);
    // The alarm banner's button: empties the list and tells the server.
    void dismiss_alarms();
    // The top bar's clock, read once per frame it is drawn; asks for a frame
    // when the minute turns, so the clock changes with no input.
    std::optional<LocalTime> banner_clock();
    // F2: the world facts and both clocks, spoken at once.
    void speak_world_facts();

    // ---- Speech (src/app/speech) ------------------------------------------
    bool system_voice_active() const;
    void make_native_speech();
    void voice_to_speak(SharedText text, bool interrupt);
    // Once per frame, after the panels: status, announcements, game text
    // (only while the game view is shown), review lines, the live region.
    void speak_pending();
    // Silences the system voice at once and drops its queue.
    void cancel_system_voice();
    // The Ctrl rule, once per frame; does nothing unless the system voice is active.
    void watch_ctrl(CtrlInput input);
    void speak_game_text(bool away);
    // The game texts waiting in the queue, without the absence summary.
    void speak_queued_text(bool away);
    // Texts that will never be spoken still reach the review list.
    void review_unspoken(std::vector<SpeechItem> items);
    // Called as a session ends, before its texts are wiped.
    void speak_before_session_ends();
    // Called as the client ends: nothing is heard any more, but what
    // arrived still reaches the transcript (in the game) and the review list.
    void keep_before_client_ends();
    void add_review_lines(std::vector<std::string> lines, std::vector<A11yStyleRuns> styles = {});
    // Ctrl+F1: the client's own keys, read at once.
    void speak_key_help();
};

}  // namespace orlune
