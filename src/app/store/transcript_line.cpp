/*
 * Formats and parses the transcript's text: a day's file name from a local date, the day that name
 * stands for as a count of days, the time stamp put before each line, and the split of a text into
 * stamped lines. Parsing a name back to a day is what lets rotation tell the day files apart from
 * any other file in the folder.
 */
#include "app/store/transcript_line.h"

#include <cstdio>

namespace orlune {

std::string transcript_file_name(const LocalDateTime& when) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d.txt", when.year, when.month, when.day);
    return name;
}

long days_from_civil(int year, int month, int day) {
    // Howard Hinnant's days_from_civil.
    year -= month <= 2 ? 1 : 0;
    // The year is counted from March, so the leap day falls at its end, and era is floored for
    // negative years. For year 2000, month 3, day 1: era 5, yoe 0, doy 0, doe 0, giving 5 × 146097
    // − 719468 = 11017.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yoe = year - era * 400;
    const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::optional<long> transcript_file_day(std::string_view name) {
    // Only the 14-character form passes, with dashes at 4 and 7 and a .txt end. number gives -1 on
    // any non-digit, and the range check then rejects it.
    if (name.size() != 14 || name.substr(10) != ".txt" || name[4] != '-' || name[7] != '-') return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (name[i] < '0' || name[i] > '9') return -1;
            value = value * 10 + (name[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    return days_from_civil(year, month, day);
}

std::string transcript_stamp(const LocalDateTime& when) {
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", when.hour, when.minute, when.second);
    return stamp;
}

void append_transcript_lines(std::string& out, const LocalDateTime& when, TranscriptSide side,
                             std::string_view text) {
    append_transcript_lines(out, transcript_stamp(when), side, text);
}

void append_transcript_lines(std::string& out, std::string_view stamp, TranscriptSide side, std::string_view text) {
    const std::string_view mark = side == TranscriptSide::Sent ? "> " : "";
    // At least one line is always added. An empty text gives a bare stamp, and a text ending in a
    // newline gives a last stamped line that is empty.
    while (true) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out += stamp;
        out += mark;
        out += line;
        out += '\n';
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace orlune
