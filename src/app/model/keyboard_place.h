#pragma once
// Where the keyboard was when the alarm's stop button took it, so that it
// goes back there once the alarm is stopped or left.
namespace orlune {

enum class KeyboardPlace { InputLine, JournalText, BookList, BookText, Buttons };

}  // namespace orlune
