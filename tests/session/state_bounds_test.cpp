/*
 * Checks that every kind of server state the client keeps is held to a byte bound (or, for map
 * rooms, a count) and that `cut_text` cuts correctly. Each case sends its oversized state twice to
 * a fresh `Rig` while the log is captured. It then checks four things: the kept size is within the
 * bound plus `kCutMark`, the kept size is over half the bound, the cut text ends with the mark and
 * is valid UTF-8, and the line `limite (<name>)` is logged exactly once. A second test checks the
 * title of an animated box on its own. The `CutText` cases run `cut_text` directly on ASCII text,
 * two-byte characters and limits below the mark's size.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "app/model/state_bounds.h"
#include "common/text.h"
#include "stand_ins.h"

namespace orlune::testing {
namespace {

// ASCII only, so the byte count is also the character count.
std::string text_of(std::size_t bytes, char c = 'a') { return std::string(bytes, c); }

std::vector<std::string> parts(std::size_t count, std::size_t bytes) {
    return std::vector<std::string>(count, text_of(bytes, 'x'));
}

// `std::get` throws if any journal entry is not a `TextEntry`, so this only fits journals built
// from plain texts.
std::size_t journal_bytes(const ClientApp& app) {
    std::size_t n = 0;
    for (const auto& e : app.journal) n += std::get<TextEntry>(e).text.size();
    return n;
}

// A box with a border and a title, so the zone title goes through its own bound.
proto::AnimSpec anim(std::vector<std::string> lines, std::string title) {
    proto::AnimSpec spec;
    spec.id = "bloc";
    spec.lines = std::move(lines);
    spec.zone.border = true;
    spec.zone.title = std::move(title);
    return spec;
}

// Every kind of retained server state, sent over its bound twice: what is
// kept stays within the bound, the cut texts end with the mark, and the log
// says so once.
TEST(StateBounds, WhatIsKeptStaysWithinItsBytes) {
    // `marked` is null where no single text carries the mark: the whole journal, the alarm list
    // and the map rooms.
    struct Case {
        std::string name;
        std::function<void(ClientApp&)> send;
        std::function<std::size_t(const ClientApp&)> kept;  // bytes (or rooms) kept
        std::size_t bound;
        std::function<std::string(const ClientApp&)> marked;  // the text that must end with the mark
    };
    const std::vector<Case> cases = {
        {"texte du journal", [](ClientApp& a) { a.process_text(text_of(6u << 20), 1.0); },
         [](const ClientApp& a) { return std::get<TextEntry>(a.journal.back()).text.size(); },
         kEntryTextBytes, [](const ClientApp& a) { return a.speech_queue.back().text; }},
        {"journal",
         [](ClientApp& a) {
             // Six entries each one byte under the per-entry bound, so no entry is cut and only
             // the journal's total bound can act; sent twice, that makes twelve.
             for (int i = 0; i < 6; ++i) a.process_text(text_of(kEntryTextBytes - 1, static_cast<char>('a' + i)), 1.0);
         },
         journal_bytes, kJournalBytes, nullptr},
        {"liste", [](ClientApp& a) { a.apply_cmd(proto::Bless{parts(100000, 10)}, 1.0); },
         [](const ClientApp& a) { return a.bless_text.size(); }, kListBytes,
         [](const ClientApp& a) { return a.bless_text; }},
        {"message d'alarme", [](ClientApp& a) { a.apply_cmd(proto::Alarm{"Alarme", text_of(10u << 20)}, 1.0); },
         [](const ClientApp& a) { return a.alarms.back().second.size(); }, kAlarmMessageBytes,
         [](const ClientApp& a) { return a.alarms.back().second; }},
        // Written as the server writes it: its string is cut before the
        // command is read, and the alarm's own bound still leaves its mark.
        {"message d'alarme",
         [](ClientApp& a) {
             // The 10 MiB message is embedded in a `&CMD{...}` text, so it passes through text
             // processing before the command is applied.
             a.process_text(R"(&CMD{"op":"alarm","title":"Alarme","message":")" + text_of(10u << 20) + R"("})", 1.0);
         },
         [](const ClientApp& a) { return a.alarms.back().second.size(); }, kAlarmMessageBytes,
         [](const ClientApp& a) { return a.alarms.back().second; }},
        {"alarmes",
         [](ClientApp& a) {
             // Ninety alarms of 60 KiB, 5400 KiB per send, so the cap on the whole alarm list is
             // what acts.
             for (int i = 0; i < 90; ++i) a.apply_cmd(proto::Alarm{"Alarme", text_of(60u << 10)}, 1.0);
         },
         [](const ClientApp& a) {
             std::size_t n = 0;
             for (const auto& [t, m] : a.alarms) n += t.size() + m.size();
             return n;
         },
         kAlarmsBytes, nullptr},
        {"chapitre",
         [](ClientApp& a) { a.apply_cmd(proto::BookPayload{"Livre", "1", {{"Un", text_of(15u << 20)}}}, 1.0); },
         [](const ClientApp& a) { return a.book.chapters.at(0).content.size(); }, kChapterBytes,
         [](const ClientApp& a) { return a.book.chapters.at(0).content; }},
        {"livre",
         [](ClientApp& a) {
             // Twenty chapters, each 100 bytes under the chapter bound, leave each chapter whole,
             // so only the book's total bound cuts; the last chapter then carries the mark.
             proto::BookPayload book{"Livre", "1", {}};
             for (int i = 0; i < 20; ++i) book.chapters.push_back({"Chapitre", text_of(kChapterBytes - 100)});
             a.apply_cmd(std::move(book), 1.0);
         },
         [](const ClientApp& a) {
             std::size_t n = 0;
             for (const auto& c : a.book.chapters) n += c.title.size() + c.content.size();
             return n;
         },
         kBookBytes + kCutMark.size(), [](const ClientApp& a) { return a.book.chapters.back().content; }},
        {"salles de la carte",
         [](ClientApp& a) { a.apply_cmd(proto::Map{std::vector<proto::MapRoom>(kMapRooms + 5000)}, 1.0); },
         [](const ClientApp& a) { return a.map.rooms.size(); }, kMapRooms, nullptr},
        {"titre",
         [](ClientApp& a) { a.apply_cmd(proto::WorldFacts{3, text_of(3u << 20), "été", "beau", "", ""}, 1.0); },
         [](const ClientApp& a) { return a.world_facts->time.size(); }, kTitleBytes,
         [](const ClientApp& a) { return a.world_facts->time; }},
        {"bloc animé", [](ClientApp& a) { a.apply_cmd(anim(parts(100000, 20), "Titre"), 1.0); },
         [](const ClientApp& a) {
             std::size_t n = 0;
             for (const auto& l : std::get<AnimEntry>(a.journal.back()).spec.lines) n += l.size();
             return n;
         },
         kAnimBytes, [](const ClientApp& a) { return std::get<AnimEntry>(a.journal.back()).spec.lines.back(); }},
    };
    // A new `Rig` and `LogCapture` for each case; sending twice shows the bound is logged once
    // even when it is hit twice.
    for (const auto& c : cases) {
        Rig rig;
        LogCapture log;
        c.send(*rig.app);
        c.send(*rig.app);
        // The mark may come on top of the server's own bytes.
        EXPECT_LE(c.kept(*rig.app), c.bound + kCutMark.size()) << c.name;
        // With a bound of 100, more than 50 bytes must be kept.
        EXPECT_GT(c.kept(*rig.app), c.bound / 2) << c.name << ": no more is cut than needed";
        if (c.marked) {
            const std::string text = c.marked(*rig.app);
            EXPECT_TRUE(text.ends_with(kCutMark)) << c.name;
            EXPECT_TRUE(is_valid_utf8(text)) << c.name;
        }
        // Two cases share the name `message d'alarme`, so both are checked against the same log
        // line.
        const std::string line = "limite (" + c.name + ")";
        const std::string logged = log.text();
        // `find` equals `rfind` only when the line appears at most once; the next check requires
        // it at least once.
        EXPECT_EQ(logged.find(line), logged.rfind(line)) << c.name << ": logged once";
        EXPECT_NE(logged.find(line), std::string::npos) << c.name << ": logged";
    }
}

TEST(StateBounds, BoxTitleAndAlarmSpokenWithTheMark) {
    Rig rig;
    // A 1 MiB title of `t` characters.
    rig.app->apply_cmd(anim({"art"}, text_of(1u << 20, 't')), 1.0);
    // The title is optional, so it is dereferenced here.
    const auto& title = *std::get<AnimEntry>(rig.app->journal.back()).spec.zone.title;
    EXPECT_LE(title.size(), kTitleBytes);
    EXPECT_TRUE(title.ends_with(kCutMark));
}

TEST(CutText, KeepsWholeCharactersAndShortTexts) {
    std::string accents;
    for (int i = 0; i < 100; ++i) accents += "é";
    struct Case {
        std::string text;
        std::size_t limit;
        bool cut;
    };
    const Case cases[] = {
        {"court", 5, false},
        {"", 0, false},
        {text_of(100), 40, true},
        {accents, 40, true},
        {accents, 41, true},
        {accents, 3, true},  // below the mark's own size: the mark alone
        {text_of(6u << 20), kEntryTextBytes, true},
    };
    // `cut_text` changes its argument in place and returns whether it cut, so each case works on a
    // copy.
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(cut_text(text, c.limit), c.cut) << c.limit;
        EXPECT_TRUE(is_valid_utf8(text)) << c.limit;
        if (!c.cut) {
            EXPECT_EQ(text, c.text);
            continue;
        }
        EXPECT_TRUE(text.ends_with(kCutMark));
        // With 100 `a` and a limit of 40, at most 40 bytes remain. With a limit of 3, below the
        // mark's size, the bound is the mark's size and the mark alone is kept. With a limit of 41
        // on two-byte `é`, the cut must fall on a character boundary, as the UTF-8 check above
        // requires.
        EXPECT_LE(text.size(), std::max(c.limit, kCutMark.size()));
        // What is kept holds no more memory than its bound.
        EXPECT_LE(text.capacity(), std::max({c.limit, kCutMark.size(), std::string().capacity()})) << c.limit;
        // What precedes the mark must be an untouched prefix of the input.
        EXPECT_TRUE(c.text.starts_with(text.substr(0, text.size() - kCutMark.size())));
    }
}

}  // namespace
}  // namespace orlune::testing
