#pragma once

namespace orlune {

// Which screen the window shows, computed once per frame.
enum class ScreenMode { Welcome, Centered, Full };

}  // namespace orlune
