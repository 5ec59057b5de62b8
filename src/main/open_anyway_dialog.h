#pragma once
// The "another copy is running" question, asked in the client's own window
// and read through its accessibility tree.
struct SDL_Window;

namespace orlune {

class A11yBridge;

// Runs until answered; true opens this copy anyway. The window, its GL
// context and the toolkit must be ready; the toolkit's fonts and renderer
// objects are made afresh for the client afterwards.
bool ask_open_anyway_in_window(SDL_Window* window, A11yBridge* a11y);

}  // namespace orlune
