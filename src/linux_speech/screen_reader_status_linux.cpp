/*
 * Tracks which AT-SPI event listeners are registered on the accessibility bus and, from them,
 * whether a screen reader is running and whether it presents notices. The work runs on a thread
 * with its own GLib main context. run() finds the bus address, subscribes to registration,
 * deregistration and name-owner signals, and only then reads the current list. After that it marks
 * the state known and runs the loop. The signal handlers edit the Watch's list and rewrite two
 * atomic flags through screen_reader_listening. The destructor cancels pending calls, queues a
 * quit inside the loop and joins the thread before freeing the loop and context.
 */
#include "linux_speech/screen_reader_status.h"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "common/log.h"

namespace orlune {
namespace {

constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr const char* kRegistryPath = "/org/a11y/atspi/registry";
// Bounds each synchronous D-Bus call made here, GetAddress and GetRegisteredEvents.
constexpr int kCallTimeoutMs = 5000;

// Splits an event name on its first two colons into three fields; missing fields stay empty and
// the third keeps any further colons. For example, "Object:StateChanged:Showing" gives Object,
// StateChanged, Showing, and "Object:" gives Object and two empty fields.
std::array<std::string_view, 3> event_parts(std::string_view event) {
    std::array<std::string_view, 3> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Only the first two fields look for a colon, so the last field takes the whole remainder,
        // as "Showing:x" from "Object:StateChanged:Showing:x".
        const auto colon = i + 1 < parts.size() ? event.find(':') : std::string_view::npos;
        parts[i] = event.substr(0, colon);
        if (colon == std::string_view::npos) break;
        event.remove_prefix(colon + 1);
    }
    return parts;
}

// ASCII case-insensitive comparison; the four-iterator std::equal makes strings of different
// lengths unequal.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return g_ascii_tolower(x) == g_ascii_tolower(y); });
}

// An empty registered field acts as a wildcard, and every non-empty one must match the wanted
// field ignoring case. So "object:" covers "Object:StateChanged:Showing", while
// "Object:Announcement:Foo" does not cover "Object:Announcement:", because Foo is compared with an
// empty field.
bool covers(std::string_view registered, std::string_view wanted) {
    const auto have = event_parts(registered);
    const auto want = event_parts(wanted);
    for (std::size_t i = 0; i < have.size(); ++i) {
        if (!have[i].empty() && !same_ignoring_case(have[i], want[i])) return false;
    }
    // A registration with an empty first field would match every event, so it covers none.
    return !have[0].empty();
}

// Lets run() skip the accessibility bus lookup when no session bus can be located, either from
// DBUS_SESSION_BUS_ADDRESS or from a "bus" socket under XDG_RUNTIME_DIR.
bool session_bus_known() {
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (!runtime) return false;
    gchar* socket = g_build_filename(runtime, "bus", nullptr);
    const bool exists = g_file_test(socket, G_FILE_TEST_EXISTS);
    g_free(socket);
    return exists;
}

// Lives on run()'s stack and is handed to the signal handlers as user data. It holds the (bus
// name, event) listener list and points at the status's two atomic flags.
struct Watch {
    std::atomic<bool>* running;
    std::atomic<bool>* notices;
    RegisteredEvents events;

    void update() {
        const ScreenReaderListening now = screen_reader_listening(events);
        *running = now.running;
        *notices = now.presents_notices;
    }
};

// Adds the pair on EventListenerRegistered and otherwise removes one equal entry, so a pair
// registered twice needs two deregistrations. Signals whose first two children are not strings
// change nothing.
void on_listener(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                 GVariant* parameters, gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    // (bus, event), followed by the event's properties in newer registries.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE_TUPLE) || g_variant_n_children(parameters) < 2) return;
    // Both children are new references, released once their strings are copied.
    GVariant* bus = g_variant_get_child_value(parameters, 0);
    GVariant* event = g_variant_get_child_value(parameters, 1);
    const bool strings = g_variant_is_of_type(bus, G_VARIANT_TYPE_STRING) &&
                         g_variant_is_of_type(event, G_VARIANT_TYPE_STRING);
    std::pair<std::string, std::string> listener;
    // The strings are copied into std::string first because g_variant_get_string points into the
    // variant that is unreffed next.
    if (strings) listener = {g_variant_get_string(bus, nullptr), g_variant_get_string(event, nullptr)};
    g_variant_unref(bus);
    g_variant_unref(event);
    if (!strings) return;
    // Only the registration and deregistration subscriptions call this handler, so any other name
    // is taken as a deregistration.
    if (g_strcmp0(signal, "EventListenerRegistered") == 0) {
        watch->events.push_back(std::move(listener));
    } else if (auto it = std::find(watch->events.begin(), watch->events.end(), listener);
               it != watch->events.end()) {
        watch->events.erase(it);
    }
    watch->update();
}

// A screen reader that quits or crashes leaves its registrations behind it.
void on_name_owner(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                   gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    const gchar* name = nullptr;
    const gchar* old_owner = nullptr;
    const gchar* new_owner = nullptr;
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return;
    g_variant_get(parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
    // An empty new owner means the name has gone; a name gaining or changing owner keeps its
    // listeners.
    if (*new_owner) return;
    // Drops every listener whose registering bus name is the name that vanished.
    std::erase_if(watch->events, [name](const auto& listener) { return listener.first == name; });
    watch->update();
}

// Prefers AT_SPI_BUS_ADDRESS and otherwise asks org.a11y.Bus on the session bus. It returns an
// empty string, with `error` filled by GLib, when either step fails.
std::string accessibility_bus(GCancellable* cancellable, GError** error) {
    if (const char* address = g_getenv("AT_SPI_BUS_ADDRESS")) return address;
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, error);
    if (!session) return {};
    GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                  "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancellable, error);
    g_object_unref(session);
    if (!reply) return {};
    const gchar* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    // Guards against a null address so the std::string is never built from a null pointer.
    std::string result = address ? address : "";
    g_variant_unref(reply);
    return result;
}

}  // namespace

// Running means some listener covers Showing state changes or announcements. Notices count as
// presented only when Showing is heard and announcements are not. For example,
// ["Object:StateChanged:"] gives {true, true}, and adding "Object:Announcement:" gives {true,
// false}.
ScreenReaderListening screen_reader_listening(const RegisteredEvents& events) {
    bool notifications = false;
    bool announcements = false;
    for (const auto& [bus, event] : events) {
        notifications = notifications || covers(event, "Object:StateChanged:Showing");
        announcements = announcements || covers(event, "Object:Announcement:");
    }
    return {notifications || announcements, notifications && !announcements};
}

ScreenReaderStatus::ScreenReaderStatus()
    : context_(g_main_context_new()),
      loop_(g_main_loop_new(context_, FALSE)),
      cancellable_(g_cancellable_new()),
      thread_([this] { run(); }) {}

ScreenReaderStatus::~ScreenReaderStatus() {
    // Cancelling first makes a blocking address lookup, connect or list call in run() return, so
    // the thread can reach its loop and the queued quit.
    g_cancellable_cancel(cancellable_);
    // Quit from inside the loop: a quit before the loop runs would be lost.
    GSource* source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        loop_, nullptr);
    g_source_attach(source, context_);
    g_source_unref(source);
    // Joined before the unrefs below, because run() uses the cancellable, loop and context until
    // it returns.
    thread_.join();
    g_object_unref(cancellable_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void ScreenReaderStatus::run() {
    g_main_context_push_thread_default(context_);
    Watch watch{&running_, &notices_, {}};
    GDBusConnection* bus = nullptr;
    // A zero id marks a subscription never made and is skipped when unsubscribing.
    guint subscriptions[3] = {0, 0, 0};
    GError* error = nullptr;
    // The address is empty without a session bus or when the lookup fails. The loop still runs so
    // that the destructor's quit is handled.
    const std::string address = session_bus_known() ? accessibility_bus(cancellable_, &error) : std::string();
    if (!address.empty()) {
        // MESSAGE_BUS_CONNECTION makes GDBus treat the peer as a message bus, which the signal
        // subscriptions below rely on.
        bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable_, &error);
    }
    if (bus) {
        // Listening first, then reading the list: a registration between
        // the two is not missed.
        subscriptions[0] = g_dbus_connection_signal_subscribe(bus, nullptr, kRegistry, "EventListenerRegistered",
                                                              kRegistryPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                              on_listener, &watch, nullptr);
        subscriptions[1] = g_dbus_connection_signal_subscribe(bus, nullptr, kRegistry, "EventListenerDeregistered",
                                                              kRegistryPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                              on_listener, &watch, nullptr);
        subscriptions[2] = g_dbus_connection_signal_subscribe(
            bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_name_owner, &watch, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(bus, kRegistry, kRegistryPath, kRegistry, "GetRegisteredEvents",
                                                      nullptr, G_VARIANT_TYPE("(a(ss))"), G_DBUS_CALL_FLAGS_NONE,
                                                      kCallTimeoutMs, cancellable_, &error);
        // If the list cannot be read, later signals still update it, but listeners registered
        // earlier stay unknown.
        if (reply) {
            GVariantIter* iter = nullptr;
            g_variant_get(reply, "(a(ss))", &iter);
            const gchar* name = nullptr;
            const gchar* event = nullptr;
            while (g_variant_iter_next(iter, "(&s&s)", &name, &event)) watch.events.emplace_back(name, event);
            g_variant_iter_free(iter);
            g_variant_unref(reply);
            watch.update();
        }
    }
    // A cancelled error comes from the destructor and is not logged.
    if (error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        log_info("écouteurs du bus d'accessibilité illisibles : {}", error->message);
    }
    g_clear_error(&error);
    // Set whether or not the read succeeded, so wait_known reports only that the first attempt is
    // over.
    known_ = true;
    g_main_loop_run(loop_);
    if (bus) {
        // Subscriptions are removed while the connection is still held, before its reference is
        // dropped.
        for (guint id : subscriptions) {
            if (id) g_dbus_connection_signal_unsubscribe(bus, id);
        }
        g_object_unref(bus);
    }
    // Signals already queued for this context go before the watch does.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_pop_thread_default(context_);
}

// Polls every 10 ms. With zero or negative seconds it returns at once whether the state is already
// known.
bool ScreenReaderStatus::wait_known(double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!known_) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace orlune
