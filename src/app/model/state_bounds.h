#pragma once
// Byte bounds on what the client keeps of the server's messages. Without
// them one large but well-formed message costs memory for the whole run and
// time on every frame that shows it. A text over its bound is cut at a
// character boundary and ends with kCutMark, which is shown and spoken; the
// first cut of each kind is logged.
#include <cstddef>
#include <string>
#include <algorithm>
#include <string_view>
#include <vector>

namespace orlune {

inline constexpr std::string_view kCutMark = "… (texte tronqué)";

// One game text: about two thousand pages, far beyond what a screen reader
// reads or a journal shows; the whole journal still holds four of them.
inline constexpr std::size_t kEntryTextBytes = 4u << 20;
// The journal's texts together: the oldest entries go beyond it, whatever
// their count, so a hundred huge texts cannot take gigabytes.
inline constexpr std::size_t kJournalBytes = 16u << 20;
// The review list's lines together (Alt+arrows, F6): they repeat the
// journal's texts, so they keep no more than the journal; a text of one
// long line would otherwise be kept a thousand times over.
inline constexpr std::size_t kReviewBytes = kJournalBytes;
// An animated block's header and lines together: thousands of screens of
// art, and every line is laid out once when the block comes to rest.
inline constexpr std::size_t kAnimBytes = 1u << 20;
// A box or window title, an alarm's title, a chapter's title, a world fact:
// each fits on one line of the screen; more is never seen.
inline constexpr std::size_t kTitleBytes = 1024;
// An alarm's message: a short warning, spoken at once, and laid out again
// on each of the banner's frames (twenty a second) while it shows.
inline constexpr std::size_t kAlarmMessageBytes = 4u << 10;
// All alarms together; they outlive sessions, so the oldest go beyond it.
inline constexpr std::size_t kAlarmsBytes = 256u << 10;
// One status list or the prompt: a list box shows every line on each frame
// and gives each its own accessibility node.
inline constexpr std::size_t kListBytes = 64u << 10;
// One chapter of the book, laid out whole whenever the reader's width changes.
inline constexpr std::size_t kChapterBytes = 1u << 20;
// The whole book, kept across sessions until the reader is closed.
inline constexpr std::size_t kBookBytes = 8u << 20;
// Chapters: each is a line of the reader's list, drawn on every frame.
inline constexpr std::size_t kBookChapters = 1000;
// Map rooms (16 bytes each): a strip of a few hundred points shows a few
// thousand rooms legibly; more only costs the painting of every frame.
inline constexpr std::size_t kMapRooms = 20000;
// One string of a command, as written, cut before the command is parsed: no
// value kept is longer, so the bounds above still cut it and leave their
// mark, and a 10 MB alarm costs a frame a fifth of its parse.
inline constexpr std::size_t kCommandStringBytes = 2u << 20;
static_assert(kCommandStringBytes > kChapterBytes && kCommandStringBytes > kAnimBytes &&
              kCommandStringBytes > kListBytes && kCommandStringBytes > kAlarmMessageBytes);

// The kinds of bound, each logged once per run when first reached.
enum class StateBound : unsigned {
    EntryText, Journal, Anim, Title, AlarmMessage, Alarms, List, Chapter, Book, MapRooms,
};
// The log's name for a kind ("texte du journal", …).
std::string_view state_bound_name(StateBound bound);

// Cuts `text` to at most `limit` bytes, kCutMark included, at a character
// boundary; true when it was cut. A limit smaller than the mark keeps the mark alone.
bool cut_text(std::string& text, std::size_t limit);

// Parts that will be joined with `sep_bytes` between them, kept to at most
// `limit` bytes together (the mark may take a few more): the part that
// crosses it is cut and ends with the mark, the ones after it are dropped;
// true when anything was.
bool cut_parts(std::vector<std::string>& parts, std::size_t sep_bytes, std::size_t limit);

}  // namespace orlune
