#pragma once
// The session transcript's text: one file a day, each line with its time.
#include <optional>
#include <string>
#include <string_view>

#include "common/local_time.h"

namespace orlune {

// "AAAA-MM-JJ.txt", the day's file.
std::string transcript_file_name(const LocalDateTime& when);
// The day a file name stands for, as days since 1970-01-01; nothing for a
// name that is not a day's file (the player's own files there are left).
std::optional<long> transcript_file_day(std::string_view name);
// Days since 1970-01-01 of a calendar date.
long days_from_civil(int year, int month, int day);

enum class TranscriptSide { Received, Sent };

// The lines a text adds to the file: "HH:MM:SS " then the text, a command
// sent marked "> ". A text of several lines gives one line each, each with
// the time; a carriage return is dropped.
void append_transcript_lines(std::string& out, const LocalDateTime& when, TranscriptSide side,
                             std::string_view text);
// The same with the time already written, "HH:MM:SS ", as a flood of lines
// within one second shares it.
std::string transcript_stamp(const LocalDateTime& when);
void append_transcript_lines(std::string& out, std::string_view stamp, TranscriptSide side, std::string_view text);

}  // namespace orlune
