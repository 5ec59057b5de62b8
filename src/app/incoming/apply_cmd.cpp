/*
 * Turns each decoded server command into client state. apply_cmd first cuts the command to its
 * bounds, then apply_bounded_cmd picks the handler for the variant's alternative. Prompt and
 * side-panel texts are stored as joined lines. A theme resets fonts, colours, speech and sound
 * settings. Books and maps each take a new value of the shared revisions counter. Animations go to
 * the journal, and alarms are spoken, stored and trimmed. Sound commands reach a player only
 * through usable_sound_player.
 */
#include <string>
#include <utility>
#include <variant>

#include "app/client_app.h"
#include "app/incoming/alarm_limit.h"
#include "app/incoming/theme_limits.h"
#include "app/model/theme_palette.h"
#include "app/shell/window_shell.h"
#include "common/log.h"
#include "common/overloaded.h"
#include "common/text.h"
#include "sound/sound_player.h"

namespace orlune {

namespace {


// Only these two exact words select Urgent or All; an absent value or any other spelling gives
// Silent.
SpeechAway speech_away_from(const std::optional<std::string>& value) {
    if (value == "urgent") return SpeechAway::Urgent;
    if (value == "tout") return SpeechAway::All;
    return SpeechAway::Silent;
}

}  // namespace

void ClientApp::apply_theme(const proto::ThemeParams& theme) {
    if (theme.font_size) {
        // On NaN nothing is assigned and the previous size stays; otherwise the size is clamped,
        // so 80 becomes 40.
        const auto sane = sane_font_size(*theme.font_size);
        if (sane) font_size = *sane;
        // A server that keeps sending a bad size must not fill the log.
        if (sane != *theme.font_size && !std::exchange(theme_size_warned, true)) {
            log_warn("taille de police du thème hors limites ({}), ramenée à {}", *theme.font_size, font_size);
        }
    }
    if (theme.background_color) {
        // An unreadable colour falls back to opaque black for the background and opaque white for
        // the text.
        background_color = parse_css_color(*theme.background_color).value_or(Color{0, 0, 0, 255});
    }
    if (theme.foreground_color) {
        foreground_color =
            parse_css_color(*theme.foreground_color).value_or(Color{255, 255, 255, 255});
    }
    // The shell is updated only when the theme carries a background; its text colour comes from
    // the palette of both current colours.
    if (theme.background_color && platform.shell) {
        platform.shell->apply_visuals(background_color, theme_palette_for(background_color, foreground_color).text);
    }
    screen_reader = theme.screen_reader;
    speech_away = speech_away_from(theme.speech_away);
    sound_settings = sound::SoundSettings::from_theme(theme);
    // The player rescans and any earlier failure is forgotten, so usable_sound_player may try to
    // create a player again.
    if (sound_player) sound_player->rescan();
    sound_player_failed = false;
    local_sounds_dirty = true;
    // A missing rate means 100.
    voice_settings.rate = theme.voice_rate.value_or(100);
    voice_settings.voice_name = theme.voice_name;
    // The built-in voice needs the screen reader as well; when it is off and an engine exists,
    // cancel_system_voice is called.
    voice_settings.builtin = theme.builtin_voice && theme.screen_reader;
    if (!voice_settings.builtin && voice_engine) cancel_system_voice();
}

// Bounding comes first, so every handler in apply_bounded_cmd sees only cut lists and strings.
void ClientApp::apply_cmd(proto::CmdMsg command, double now) {
    bound_command(command);
    apply_bounded_cmd(std::move(command), now);
}

void ClientApp::apply_bounded_cmd(proto::CmdMsg command, double now) {
    std::visit(
        Overloaded{
            [&](proto::Prompt& c) { prompt = join(c.lines, "\n"); },
            [&](proto::Mask& c) {
                // Any switch of the mask, on or off, empties the typed line and leaves history
                // browsing, so text never carries from one form of the field into the other.
                mask = c.on;
                input.clear();
                history_pos.reset();
                history_stash.clear();
            },
            [&](proto::Who& c) { who_text = join(c.entries, "\n"); },
            [&](proto::Group& c) { group_text = join(c.entries, "\n"); },
            [&](proto::Exped& c) {
                // An empty name clears the panel; otherwise the name and the countdown each take a
                // line.
                exped_text = c.name.empty() ? std::string() : c.name + "\n" + c.countdown;
            },
            [&](proto::Bless& c) { bless_text = join(c.entries, "\n"); },
            [&](proto::Curs& c) { curs_text = join(c.entries, "\n"); },
            [&](proto::Inter& c) { inter_text = join(c.entries, "\n"); },
            [&](proto::ThemeParams& c) { apply_theme(c); },
            [&](proto::BookPayload& c) {
                // The book is reset and given a new revision even when the server closes it, so
                // anything keyed on the revision sees the change.
                book = BookData{};
                book.revision = ++revisions;
                if (c.chapters.empty()) {
                    // The server closed it: nothing for F7 to come back to.
                    book_focus_requested = false;
                    book_handoff_at.reset();
                    return;
                }
                book.title = std::move(c.title);
                book.version = std::move(c.version);
                for (auto& chapter : c.chapters) {
                    book.chapters.push_back(BookChapter{std::move(chapter.title), std::move(chapter.content)});
                }
                book.open = true;
                announce_book(now);
            },
            [&](proto::Map& c) {
                map.rooms = std::move(c.rooms);
                map.revision = ++revisions;
            },
            [&](proto::AnimSpec& c) {
                // Animations join the journal like texts but never interrupt speech.
                push_entry_with_interrupt(AnimEntry{std::move(c), now}, false);
            },
            [&](proto::WorldFacts& c) { world_facts = std::move(c); },
            [&](proto::News& c) {
                news = std::move(c.articles);
                news_offset = c.offset;
                news_total = c.total;
                // news_page_arrived is set only when a page was asked for; the request flag is
                // cleared either way.
                if (std::exchange(news_page_asked, false)) news_page_arrived = true;
            },
            [&](proto::Alarm& c) {
                // The alarm is spoken before trimming, so an alarm that is dropped at once is
                // still heard.
                announce_alarm(c.title, c.message);
                alarms.emplace_back(std::move(c.title), std::move(c.message));
                // The newest are kept, within a count and within bytes.
                std::size_t bytes = 0;
                std::size_t keep = 0;
                // The walk starts from the newest alarm and counts the ones to keep, up to
                // kAlarmLimit. For example, 101 small alarms stop the walk at keep = 100, and only
                // the oldest is erased. Reaching the count limit is not noted; only the byte limit
                // is.
                for (auto it = alarms.rbegin(); it != alarms.rend() && keep < kAlarmLimit; ++it, ++keep) {
                    bytes += it->first.size() + it->second.size();
                    // The break happens before keep is incremented, so the alarm that overflowed
                    // is dropped along with all older ones. The newest alarm is always kept, even
                    // when it alone exceeds kAlarmsBytes.
                    if (bytes > kAlarmsBytes && keep > 0) {
                        note_bound(StateBound::Alarms);
                        break;
                    }
                }
                if (alarms.size() > keep) {
                    alarms.erase(alarms.begin(), alarms.end() - static_cast<std::ptrdiff_t>(keep));
                }
            },
            [&](proto::AlarmOff&) { alarms.clear(); },
            [&](proto::Title& c) {
                if (platform.shell) platform.shell->set_title(c.text);
            },
            [&](proto::Refused& c) { refused_notice = std::move(c.notice); },
            [&](proto::Completions& c) { receive_completions(std::move(c)); },
            [&](proto::Sound& c) {
                // Event sounds obey sound_settings.enabled, while a Play command below does not
                // check it.
                if (!sound_settings.enabled) return;
                if (auto* player = usable_sound_player()) {
                    player->play_event(sound_settings, c.event, now);
                }
            },
            [&](proto::Play& c) {
                if (auto* player = usable_sound_player()) player->play(c.sound, now);
            },
        },
        command);
}

}  // namespace orlune
