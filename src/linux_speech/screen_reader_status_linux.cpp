#include "linux_speech/screen_reader_status.h"

#include <gio/gio.h>

#include <chrono>

#include "common/log.h"

namespace orlune {
namespace {

bool read_enabled(GDBusProxy* proxy) {
    GVariant* value = g_dbus_proxy_get_cached_property(proxy, "ScreenReaderEnabled");
    if (!value) return false;
    const bool enabled = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
    return enabled;
}

struct Watch {
    std::atomic<bool>* enabled;
    std::atomic<bool>* known;
    GDBusProxy* proxy = nullptr;
};

void on_changed(GDBusProxy* proxy, GVariant*, GStrv, gpointer data) {
    *static_cast<Watch*>(data)->enabled = read_enabled(proxy);
}

void on_proxy(GObject*, GAsyncResult* result, gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    GError* error = nullptr;
    watch->proxy = g_dbus_proxy_new_for_bus_finish(result, &error);
    if (watch->proxy) {
        // The proxy keeps the property up to date from the launcher's
        // PropertiesChanged signals, and reads it again when it restarts.
        *watch->enabled = read_enabled(watch->proxy);
        g_signal_connect(watch->proxy, "g-properties-changed", G_CALLBACK(on_changed), watch);
    } else if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        log_info("état du lecteur d'écran illisible : {}", error ? error->message : "?");
    }
    g_clear_error(&error);
    *watch->known = true;
}

// Without a session bus GLib would launch one of its own for the X display,
// and leave it behind.
bool session_bus_known() {
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (!runtime) return false;
    gchar* socket = g_build_filename(runtime, "bus", nullptr);
    const bool exists = g_file_test(socket, G_FILE_TEST_EXISTS);
    g_free(socket);
    return exists;
}

}  // namespace

ScreenReaderStatus::ScreenReaderStatus()
    : context_(g_main_context_new()),
      loop_(g_main_loop_new(context_, FALSE)),
      cancellable_(g_cancellable_new()),
      thread_([this] { run(); }) {}

ScreenReaderStatus::~ScreenReaderStatus() {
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
    thread_.join();
    g_object_unref(cancellable_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void ScreenReaderStatus::run() {
    g_main_context_push_thread_default(context_);
    Watch watch{&enabled_, &known_};
    if (session_bus_known()) {
        g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_NONE, nullptr, "org.a11y.Bus",
                                 "/org/a11y/bus", "org.a11y.Status", cancellable_, on_proxy, &watch);
    } else {
        known_ = true;
    }
    g_main_loop_run(loop_);
    // A pending creation still calls back, cancelled, before the context goes.
    while (!known_) g_main_context_iteration(context_, TRUE);
    if (watch.proxy) {
        g_signal_handlers_disconnect_by_data(watch.proxy, &watch);
        g_object_unref(watch.proxy);
    }
    g_main_context_pop_thread_default(context_);
}

bool ScreenReaderStatus::wait_known(double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!known_) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace orlune
