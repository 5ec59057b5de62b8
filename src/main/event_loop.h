#pragma once
#include <SDL.h>

namespace orlune {

class A11yBridge;
class EndWatch;
class PlaceKeeper;
class ClientApp;
class SdlWindowShell;
class SettingsStore;
struct A11yTree;

struct LoopParts {
    SDL_Window* window = nullptr;
    SdlWindowShell* shell = nullptr;
    ClientApp* app = nullptr;
    SettingsStore* store = nullptr;
    Uint32 wake_event = 0;
    A11yBridge* a11y = nullptr;  // absent without a screen-reader bus
    PlaceKeeper* place = nullptr;  // the place the window was left, while the start settles
    EndWatch* end_watch = nullptr;  // handed the settings now and then, for an end the loop is late for
};

// Runs frames until the window is closed: a frame only after input, a
// wake-up or a requested delay.
void run_event_loop(const LoopParts& parts);

// Puts the client's record, the toolkit's memory and the window's place in
// the store (nothing is written yet).
void fill_store(const ClientApp& app, SDL_Window* window, SettingsStore& store);
// The same, written at once: the save at close, the last one on disk.
void save_store(const ClientApp& app, SDL_Window* window, SettingsStore& store);

}  // namespace orlune
