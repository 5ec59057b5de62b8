#include "atspi/key_snoop_linux.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "common/text.h"

namespace orlune::atspi {
namespace {

struct KeyListener {
    guint id;
    AtkKeySnoopFunc listener;
    gpointer data;
};
std::vector<KeyListener> g_key_listeners;  // GLib thread only
guint g_next_key_listener = 1;

}  // namespace

// atk-bridge registers its listener here; it forwards each key to the
// screen reader and answers whether the screen reader took it.
guint util_add_key_listener(AtkKeySnoopFunc listener, gpointer data) {
    g_key_listeners.push_back({g_next_key_listener, listener, data});
    return g_next_key_listener++;
}

void util_remove_key_listener(guint id) {
    std::erase_if(g_key_listeners, [id](const KeyListener& k) { return k.id == id; });
}

std::optional<KeyEvent> x_key_event(const SDL_Event& e) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return std::nullopt;
    XEvent x = e.syswm.msg->msg.x11.event;
    if (x.type != KeyPress && x.type != KeyRelease) return std::nullopt;
    KeyEvent key;
    key.pressed = x.type == KeyPress;
    key.state = x.xkey.state;
    key.keycode = x.xkey.keycode;
    key.time = static_cast<std::uint32_t>(x.xkey.time);
    char latin1[16] = {};
    KeySym keysym = NoSymbol;
    const int n = XLookupString(&x.xkey, latin1, sizeof latin1 - 1, &keysym, nullptr);
    key.keysym = static_cast<unsigned>(keysym);
    // XLookupString types Latin-1; the bus wants UTF-8.
    char32_t c = 0;
    if (keysym >= 0x1000100 && keysym <= 0x110ffff) c = static_cast<char32_t>(keysym - 0x1000000);
    else if (n == 1) c = static_cast<unsigned char>(latin1[0]);
    if (c >= 0x20 && c != 0x7f) {
        key.text = to_utf8(std::u32string(1, c));
        key.types_character = true;
    } else if (const char* name = XKeysymToString(keysym)) {
        key.text = name;
    }
    return key;
}

std::string key_log_name(const KeyEvent& key) {
    // With Ctrl held a letter types a control code, yet its key still is a
    // character's: Latin-1 and Unicode key symbols are never named.
    const bool character_key =
        (key.keysym >= 0x20 && key.keysym <= 0xff && key.keysym != 0x7f) || key.keysym >= 0x1000100;
    return key.types_character || character_key ? "caractère" : key.text;
}

bool tell_key_listeners(const KeyEvent& key) {
    AtkKeyEventStruct event{};
    event.type = key.pressed ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
    event.state = key.state;
    event.keyval = key.keysym;
    event.length = static_cast<gint>(key.text.size());
    event.string = const_cast<gchar*>(key.text.c_str());
    event.keycode = static_cast<guint16>(key.keycode);
    event.timestamp = key.time;
    bool consumed = false;
    const auto listeners = g_key_listeners;  // a listener may remove itself
    for (const auto& k : listeners) consumed = k.listener(&event, k.data) || consumed;
    return consumed;
}

}  // namespace orlune::atspi
