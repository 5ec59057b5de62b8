#pragma once
// The keys the screen reader hears before the client does. atk-bridge
// registers its listener through AtkUtil; each key goes to it from the X
// event the window received, and it answers whether the screen reader took
// the key (an Orca command) or left it to the client.
#include <atk/atk.h>

#include <cstdint>
#include <optional>
#include <string>

union SDL_Event;

namespace orlune::atspi {

// A key as the toolkits hand it over: the X key code and key symbol, the
// modifiers held before it, and its text (or the key's name when it types
// nothing), which the screen reader echoes.
struct KeyEvent {
    bool pressed = true;
    unsigned state = 0;
    unsigned keysym = 0;
    unsigned keycode = 0;
    std::uint32_t time = 0;
    std::string text;
    bool types_character = false;
};

// How the log names a key: by its name when it types nothing, and never
// by the character it types, which may be a letter of a password.
std::string key_log_name(const KeyEvent& key);

// The AtkUtil key listener hooks; GLib thread.
guint util_add_key_listener(AtkKeySnoopFunc listener, gpointer data);
void util_remove_key_listener(guint id);

// The key of an X key event; nothing for any other event. Any thread.
std::optional<KeyEvent> x_key_event(const SDL_Event& e);
// True when a listener took the key; GLib thread.
bool tell_key_listeners(const KeyEvent& key);

}  // namespace orlune::atspi
