// Which texts are spoken, when, and through which back-end.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/client_app.h"
#include "app/markup/layout_from_markup.h"
#include "app/markup/strip_formatting.h"
#include "app/model/state_bounds.h"
#include "app/store/transcript_writer.h"
#include "common/text.h"
#include "speech/native_speech.h"
#include "speech/speech_platform.h"
#include "speech/speech_trace.h"
#include "speech/voice_engine.h"

namespace orlune {

bool ClientApp::system_voice_active() const {
    return voice_settings.builtin && voice_engine != nullptr;
}

void ClientApp::make_native_speech() {
    if (!focus_watch) focus_watch = FocusWatch{};
    if (native_speech) return;
    std::unique_ptr<NvdaClient> nvda;
    std::unique_ptr<Jaws> jaws;
    std::unique_ptr<ScreenReaderRoute> screen_reader;
    std::function<bool()> foreground;
    if (auto speech = platform.speech) {
        nvda = speech->load_nvda();
        jaws = speech->make_jaws();
        screen_reader = speech->make_screen_reader_route();
        foreground = [speech] { return speech->has_foreground_window(); };
    }
    native_speech = std::make_unique<NativeSpeech>(std::move(nvda), std::move(jaws),
                                                   std::move(foreground), std::move(screen_reader));
}

void ClientApp::voice_to_speak(SharedText text, bool interrupt) {
    // The system voice is for players without a screen reader: beside a
    // running one, two voices would talk over each other.
    const bool beside = native_speech && native_speech->screen_reader_running();
    if (system_voice_active() && !beside) {
        trace_speech("voix", interrupt, text);
        voice_engine->say(text.str(), interrupt, voice_settings.voice_name, voice_settings.rate);
    } else if (native_speech) {
        native_speech->say(std::move(text), interrupt);
    }
}

void ClientApp::cancel_system_voice() {
    if (voice_engine) voice_engine->cancel();
}

void ClientApp::watch_ctrl(CtrlInput input) {
    if (system_voice_active()) voice_engine->watch_ctrl(input);
}

namespace {

std::string absence_summary(std::uint64_t missed) {
    return "Pendant votre absence, " + std::to_string(missed) + " message" +
           (missed >= 2 ? "s" : "") + " : au journal, au-dessus de la ligne de saisie.";
}

constexpr std::size_t kRunsPerLineLimit = 256;

// The plain text's non-blank lines, trimmed, as the review list keeps them,
// each with its look from the marked-up text, when there is one.
void collect_review_lines(const std::string& plain, std::vector<std::string>& out,
                          std::vector<A11yStyleRuns>* styles = nullptr, const A11yStyleRuns& runs = {}) {
    // A text without a look (a huge one among them) needs no count of its
    // characters: its lines keep no look.
    const bool looks = styles && !runs.empty();
    std::size_t line_at = 0;  // characters before the line
    for (std::string_view line : split_lines(plain)) {
        std::string_view trimmed = trim(line);
        if (!trimmed.empty()) {
            out.emplace_back(trimmed);
            if (styles) styles->emplace_back();
            if (looks) {
                const std::size_t start =
                    line_at + char_count(line.substr(0, static_cast<std::size_t>(trimmed.data() - line.data())));
                A11yStyleRuns& own = styles->back();
                a11y_append_runs(runs, start, start + char_count(trimmed), 0, own);
                // The review list keeps a thousand lines: a line of more
                // looks than anyone reads one by one keeps none.
                if (own.size() > kRunsPerLineLimit) own = {};
            }
        }
        if (looks) line_at += char_count(line) + 1;
    }
}

constexpr std::size_t kStyledTextLimit = 64 * 1024;

// The look of a game text as the journal shows it, in characters of its
// plain form; none when the two differ (an unclosed marker, an icon).
A11yStyleRuns game_text_style(const ClientApp& app, std::string_view text, const std::string& plain) {
    // A huge text is not laid out twice: its look stays unknown.
    if (text.size() > kStyledTextLimit) return {};
    if (text.find("&CLR[") == std::string_view::npos) {
        return {A11yStyleRun{0, static_cast<std::uint32_t>(char_count(plain)), A11yTextStyle{app.foreground_color, std::nullopt, false, false}}};
    }
    LayoutJob job;
    fill_layout_job_from_texts(
        MarkupStyle{app.font_size, app.foreground_color, with_alpha(app.background_color, 1.0f)}, text, job);
    std::size_t shown = 0;
    for (const TextRun& run : job.runs) shown += run.text.size();
    if (shown != plain.size()) return {};
    std::size_t at = 0;
    for (const TextRun& run : job.runs) {
        if (plain.compare(at, run.text.size(), run.text) != 0) return {};
        at += run.text.size();
    }
    return a11y_style_runs(job);
}

}  // namespace

void ClientApp::speak_pending() {
    if (voice_settings.builtin && !voice_engine && platform.speech) {
        voice_engine = platform.speech->make_voice_engine();
    }
    const bool away = focus_watch && focus_watch->away;
    if (away && !was_away && system_voice_active() && speech_away != SpeechAway::All) {
        voice_engine->purge();
    }
    was_away = away;
    // The alarms first: they cut off what was being said.
    speak_alarms();

    if (auto status = std::exchange(status_announcement, std::nullopt)) {
        voice_to_speak(*status, false);
    }

    std::vector<std::string> said;
    said.swap(announcements);
    if (screen_reader) {
        for (const std::string& text : said) voice_to_speak(text, false);
    }

    if (in_game) speak_game_text(away);

    if (native_speech) native_speech->draw();
}

void ClientApp::speak_game_text(bool away) {
    if (missed_while_away > 0 && !away) {
        voice_to_speak(absence_summary(std::exchange(missed_while_away, 0)), false);
    }
    speak_queued_text(away);
}

void ClientApp::speak_queued_text(bool away) {
    std::vector<SpeechItem> queue;
    queue.swap(speech_queue);
    std::vector<std::string> new_lines;
    std::vector<A11yStyleRuns> new_styles;
    for (SpeechItem& item : queue) {
        // The queued text itself goes on to the screen reader: shared with
        // its entry when it has no markers, else stripped where it lies. A
        // long text is not copied on its way. Only a marked-up text short
        // enough to have a look keeps its markers, for the look.
        const std::size_t size = item.text.size();
        const bool marked = size <= kStyledTextLimit && item.text.find("&CLR[") != std::string::npos;
        const std::string markers = marked ? item.text.str() : std::string();
        SharedText plain = std::move(item.text);
        if (may_hold_formatting(plain)) {
            std::string stripped = std::move(plain).take();
            strip_formatting_in_place(stripped);
            plain = SharedText(std::move(stripped));
        }
        A11yStyleRuns style;
        if (size <= kStyledTextLimit) style = game_text_style(*this, marked ? markers : plain.view(), plain);
        collect_review_lines(plain, new_lines, &new_styles, std::move(style));
        if (trim(plain.view()).empty()) continue;
        const bool heard = !away || speech_away == SpeechAway::All ||
                           (speech_away == SpeechAway::Urgent && item.interrupt);
        if (heard) {
            voice_to_speak(std::move(plain), item.interrupt);
        } else {
            ++missed_while_away;
        }
    }
    if (transcript) transcript->received(new_lines);
    add_review_lines(std::move(new_lines), std::move(new_styles));
}

void ClientApp::review_unspoken(std::vector<SpeechItem> items) {
    std::vector<std::string> lines;
    for (const SpeechItem& item : items) collect_review_lines(strip_formatting(item.text), lines);
    add_review_lines(std::move(lines));
}

void ClientApp::speak_before_session_ends() {
    // In the game, what arrived is heard now: a farewell sent with the close
    // must not be lost. On the welcome screen game text only waits for the
    // game, which this session will not reach: it stays reviewable.
    if (in_game) {
        speak_queued_text(focus_watch && focus_watch->away);
    } else {
        review_unspoken(std::exchange(speech_queue, {}));
    }
}

void ClientApp::keep_before_client_ends() {
    std::vector<std::string> lines;
    for (const SpeechItem& item : std::exchange(speech_queue, {})) {
        collect_review_lines(strip_formatting(item.text), lines);
    }
    if (in_game && transcript) transcript->received(lines);
    add_review_lines(std::move(lines));
}

void ClientApp::add_review_lines(std::vector<std::string> lines, std::vector<A11yStyleRuns> styles) {
    if (lines.empty()) return;
    const std::size_t old_length = review_lines.size();
    const std::size_t old_pos = review_pos;
    // Lines set elsewhere (restored from the last run) have no known look.
    review_styles.resize(old_length);
    styles.resize(lines.size());
    review_lines.insert(review_lines.end(), std::make_move_iterator(lines.begin()),
                        std::make_move_iterator(lines.end()));
    review_styles.insert(review_styles.end(), std::make_move_iterator(styles.begin()),
                         std::make_move_iterator(styles.end()));
    std::size_t removed = 0;
    if (review_lines.size() > kReviewLimit) removed = review_lines.size() - kReviewLimit;
    // Then the oldest go until the lines fit their bytes; the newest stays.
    std::size_t bytes = 0;
    for (std::size_t i = removed; i < review_lines.size(); ++i) bytes += review_lines[i].size();
    while (removed + 1 < review_lines.size() && bytes > kReviewBytes) bytes -= review_lines[removed++].size();
    if (removed > 0) {
        review_lines.erase(review_lines.begin(),
                           review_lines.begin() + static_cast<std::ptrdiff_t>(removed));
        review_styles.erase(review_styles.begin(),
                            review_styles.begin() + static_cast<std::ptrdiff_t>(removed));
    }
    if (old_pos < old_length) {
        review_pos = old_pos > removed ? old_pos - removed : 0;
    } else {
        review_pos = review_lines.size();
    }
}

}  // namespace orlune
