/*
 * Applies per-field byte limits to an incoming command through one std::visit. Each message kind
 * that holds texts or lists gets its limits, and every kind of bound that cut something sets its
 * bit in the returned mask. Other kinds pass through unchanged, and the result is 0 when nothing
 * was cut. cut_text and cut_parts report whether they changed their input.
 */
#include "app/model/command_bounds.h"

#include <string>
#include <variant>
#include <vector>

#include "common/overloaded.h"

namespace orlune {

BoundsMet cut_to_bounds(proto::CmdMsg& command) {
    BoundsMet met = 0;
    // The bit is set only when cut_text reports a change, so texts already within the limit leave
    // the mask alone.
    const auto keep_within = [&](std::string& text, std::size_t limit, StateBound kind) {
        if (cut_text(text, limit)) met |= bound_bit(kind);
    };
    const auto list = [&](std::vector<std::string>& entries) {
        // Every list-carrying message shares the List bound and the kListBytes limit.
        if (cut_parts(entries, 1, kListBytes)) met |= bound_bit(StateBound::List);
    };
    std::visit(
        Overloaded{
            [&](proto::Prompt& c) { list(c.lines); },
            [&](proto::Who& c) { list(c.entries); },
            [&](proto::Group& c) { list(c.entries); },
            [&](proto::Bless& c) { list(c.entries); },
            [&](proto::Curs& c) { list(c.entries); },
            [&](proto::Inter& c) { list(c.entries); },
            [&](proto::Exped& c) {
                keep_within(c.name, kTitleBytes, StateBound::Title);
                keep_within(c.countdown, kTitleBytes, StateBound::Title);
            },
            [&](proto::BookPayload& c) {
                keep_within(c.title, kTitleBytes, StateBound::Title);
                keep_within(c.version, kTitleBytes, StateBound::Title);
                // Each chapter is first cut to its own title and content limits, then counted
                // toward the book total. total grows only by chapters that are kept.
                std::size_t total = 0;
                for (std::size_t i = 0; i < c.chapters.size(); ++i) {
                    auto& chapter = c.chapters[i];
                    keep_within(chapter.title, kTitleBytes, StateBound::Title);
                    keep_within(chapter.content, kChapterBytes, StateBound::Chapter);
                    const std::size_t bytes = chapter.title.size() + chapter.content.size();
                    // Example: if the count or byte limit is first passed at index 3, resize(3)
                    // keeps chapters 0 to 2 and the mark goes at the end of chapter 2. At index 0
                    // no chapter is left and nothing is marked.
                    if (i + 1 > kBookChapters || total + bytes > kBookBytes) {
                        // The book ends on the last chapter that fits, marked.
                        met |= bound_bit(StateBound::Book);
                        c.chapters.resize(i);
                        if (!c.chapters.empty()) c.chapters.back().content += kCutMark;
                        break;
                    }
                    total += bytes;
                }
            },
            [&](proto::Map& c) {
                // Extra rooms are dropped without any mark, and shrink_to_fit gives back their
                // storage.
                if (c.rooms.size() <= kMapRooms) return;
                c.rooms.resize(kMapRooms);
                c.rooms.shrink_to_fit();
                met |= bound_bit(StateBound::MapRooms);
            },
            [&](proto::AnimSpec& c) {
                if (c.zone.title) keep_within(*c.zone.title, kTitleBytes, StateBound::Title);
                std::size_t header = 0;
                if (c.header) {
                    keep_within(*c.header, kAnimBytes, StateBound::Anim);
                    header = c.header->size();
                }
                // The header and the lines share one kAnimBytes budget, and the lines get what the
                // header leaves. A 30-byte header leaves kAnimBytes − 30; a header that fills the
                // budget leaves 0. The guard keeps the unsigned subtraction from wrapping.
                if (cut_parts(c.lines, 0, kAnimBytes > header ? kAnimBytes - header : 0)) {
                    met |= bound_bit(StateBound::Anim);
                }
            },
            [&](proto::WorldFacts& c) {
                // All five world-fact strings are held to the Title limit.
                for (std::string* fact : {&c.time, &c.season, &c.weather, &c.cycle, &c.server_version}) {
                    keep_within(*fact, kTitleBytes, StateBound::Title);
                }
            },
            [&](proto::Alarm& c) {
                keep_within(c.title, kTitleBytes, StateBound::Title);
                // The message has its own limit, separate from the Title limit its title shares.
                keep_within(c.message, kAlarmMessageBytes, StateBound::AlarmMessage);
            },
            [&](proto::Title& c) { keep_within(c.text, kTitleBytes, StateBound::Title); },
            [](auto&) {},
        },
        command);
    // Several kinds of bound can be met at once, and each shows as its own bit.
    return met;
}

}  // namespace orlune
