// The accessibility tree published over AT-SPI through ATK and atk-bridge.
// The GLib main loop runs on a thread of its own: pumped from the frame loop
// it would answer a screen reader only when a frame runs, and a full tree
// read would take seconds. The GUI thread diffs each frame's tree and hands
// over what changed in it (the nodes changed, not the tree) and the events to
// tell, under a lock; every ATK object lives on the GLib thread.
#include <atk-bridge.h>
#include <atk/atk.h>
#include <glib.h>
#include <pthread.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <iterator>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/a11y/a11y_bridge.h"
#include "app/a11y/a11y_text_edit.h"
#include "app/a11y/notice_pacer.h"
#include "app/a11y/tree_delta.h"
#include "app/a11y/tree_diff.h"
#include "atspi/atspi_linux.h"
#include "atspi/key_snoop_linux.h"
#include "common/log.h"
#include "common/text.h"

namespace orlune {
namespace atspi {
namespace {

// ---- AtkUtil ----

AtkObject* util_root() { return g_app; }
const gchar* util_toolkit_name() { return "Orlune"; }
const gchar* util_toolkit_version() { return "1.0"; }

struct LiveText {
    std::uint64_t id;
    A11yText text;
};

class AtspiBridge final : public A11yBridge {
public:
    explicit AtspiBridge(SDL_Window* window) : window_(window) {
        context_ = g_main_context_default();
        loop_ = g_main_loop_new(context_, FALSE);
        thread_ = std::thread([this] { run(); });
    }

    ~AtspiBridge() override {
        defer(
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_);
        thread_.join();
        g_main_loop_unref(loop_);
    }

    void publish(A11yTree& tree) override {
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        g_origin_x = x;
        g_origin_y = y;
        auto changes = diff_a11y_trees(last_, tree);
        auto delta = a11y_tree_delta(last_, tree);
        const bool activation = tree.window_active != last_.window_active;
        if (changes.empty() && delta.nodes_unchanged() && !activation && tree.notices.empty()) return;
        std::vector<LiveText> live;
        for (const auto& change : changes) {
            if (change.kind != A11yChangeKind::Live) continue;
            if (const A11yNode* node = tree.find(change.id); node && node->value) live.push_back({node->id, *node->value});
        }
        std::vector<A11yNotice> notices = std::move(tree.notices);
        // The frame's tree is kept for the next diff; the caller refills the
        // one it gets back.
        std::swap(last_, tree);
        bool schedule = false;
        {
            std::lock_guard lock(mutex_);
            if (delta_pending_) {
                pending_delta_.then(std::move(delta));
            } else {
                pending_delta_ = std::move(delta);
                delta_pending_ = true;
            }
            pending_changes_.insert(pending_changes_.end(), changes.begin(), changes.end());
            pending_live_.insert(pending_live_.end(), live.begin(), live.end());
            pending_notices_.insert(pending_notices_.end(), std::make_move_iterator(notices.begin()),
                                    std::make_move_iterator(notices.end()));
            schedule = !scheduled_;
            scheduled_ = true;
        }
        if (schedule) defer(&AtspiBridge::apply_cb, this);
    }

    std::optional<bool> screen_reader_key(const SDL_Event& e) override {
        auto key = x_key_event(e);
        if (!key) return std::nullopt;
        // The screen reader answers through the GLib thread: wait for it,
        // but never let a stuck bus freeze typing.
        struct Ask {
            KeyEvent key;
            std::promise<bool> answer;
        };
        auto ask = std::make_shared<Ask>();
        ask->key = std::move(*key);
        auto answer = ask->answer.get_future();
        const auto start = std::chrono::steady_clock::now();
        // Ahead of any tree changes still waiting for the thread.
        defer_call(G_PRIORITY_HIGH, [this, ask] {
            // Every key press makes the screen reader stop and empty its
            // queue: what is still held here goes with it.
            if (ask->key.pressed) keys_cut_notices();
            ask->answer.set_value(tell_key_listeners(ask->key));
        });
        if (answer.wait_for(kKeyWait) != std::future_status::ready) {
            log_warn("AT-SPI : le lecteur d'écran n'a pas répondu à temps pour une touche");
            return false;
        }
        const bool consumed = answer.get();
        const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // A key that types a character is never named: it may be a letter
        // of the password.
        log_debug("AT-SPI : touche {} {} en {:.2f} ms{}", key_log_name(ask->key), ask->key.pressed ? "pressée" : "relâchée",
                  ms, consumed ? ", prise par le lecteur d'écran" : "");
        return consumed;
    }

private:
    static constexpr auto kKeyWait = std::chrono::milliseconds(1500);
    // Notices kept alive: the screen reader reads each one's text when it
    // comes to its event, which may be seconds later.
    static constexpr std::size_t kNoticesKept = 64;

    void defer_call(gint priority, std::function<void()> fn) {
        auto* heap = new std::function<void()>(std::move(fn));
        defer(
            [](gpointer data) -> gboolean {
                auto* f = static_cast<std::function<void()>*>(data);
                (*f)();
                delete f;
                return G_SOURCE_REMOVE;
            },
            heap, priority);
    }

    // Always queued to the GLib thread, never run on the caller's.
    void defer(GSourceFunc fn, gpointer data, gint priority = G_PRIORITY_DEFAULT_IDLE) {
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, priority);
        g_source_set_callback(source, fn, data, nullptr);
        g_source_attach(source, context_);
        g_source_unref(source);
    }

    void run() {
        pthread_setname_np(pthread_self(), "orlune-atspi");  // found by name in tests
        auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
        util->get_root = util_root;
        util->get_toolkit_name = util_toolkit_name;
        util->get_toolkit_version = util_toolkit_version;
        util->add_key_event_listener = util_add_key_listener;
        util->remove_key_event_listener = util_remove_key_listener;
        // atk-bridge listens to window signals only on a type it can find.
        g_type_class_unref(g_type_class_ref(orlune_atk_window_get_type()));
        g_published = &published_;
        g_app = ATK_OBJECT(g_object_new(orlune_atk_node_get_type(), nullptr));
        atk_object_set_role(g_app, ATK_ROLE_APPLICATION);
        atk_object_set_name(g_app, "Orlune");
        if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) log_warn("AT-SPI : pont d'accessibilité absent");
        else bridged_ = true;
        g_main_loop_run(loop_);
        if (notice_timer_) g_source_destroy(notice_timer_);
        for (auto& [notification, label] : notices_shown_) drop_notice(notification, label);
        notices_shown_.clear();
        if (status_bar_) g_object_unref(status_bar_);
        status_bar_ = nullptr;
        if (bridged_) atk_bridge_adaptor_cleanup();
        for (auto& [id, obj] : g_objects) g_object_unref(obj);
        g_objects.clear();
        g_object_unref(g_app);
        g_app = nullptr;
        g_published = nullptr;
        g_type_class_unref(util);
    }

    // The window's activation, told before the focus; true when the window
    // has just come back, so the focus inside it is told again.
    bool window_activation() {
        const bool active = published_.window_active();
        if (active == g_window_active) return false;
        g_window_active = active;
        for (auto id : published_.top()) {
            const A11yNode* node = published_.find(id);
            if (!node || node->role != A11yRole::Window) continue;
            if (AtkObject* window = object_for(id)) {
                atk_object_notify_state_change(window, ATK_STATE_ACTIVE, active);
                g_signal_emit_by_name(window, active ? "activate" : "deactivate");
            }
        }
        return active;
    }

    // Only what moved is announced: the caret, then the selection when its
    // span changed.
    static void caret_moved(AtkObject* obj, const A11yNode& node) {
        auto* self = reinterpret_cast<OrluneAtkNode*>(obj);
        const int caret = node.caret ? static_cast<int>(node.caret->offset) : 0;
        const int anchor = node.caret ? static_cast<int>(node.caret->anchor) : caret;
        auto span = [](int a, int b) { return a == b ? std::pair{0, 0} : std::pair{std::min(a, b), std::max(a, b)}; };
        const bool selection = span(self->caret, self->anchor) != span(caret, anchor);
        const bool moved = self->caret != caret;
        self->caret = caret;
        self->anchor = anchor;
        if (moved) g_signal_emit_by_name(obj, "text-caret-moved", caret);
        if (selection) g_signal_emit_by_name(obj, "text-selection-changed");
    }

    // Only the characters that changed, each with its text: a screen reader
    // echoes what was typed or erased instead of reading the field again.
    static void text_edited(AtkObject* obj, const std::u32string& before, const std::u32string& after) {
        const A11yTextEdit edit = a11y_text_edit(before, after);
        const auto offset = static_cast<gint>(edit.offset);
        if (!edit.removed.empty()) {
            g_signal_emit_by_name(obj, "text-remove", offset, static_cast<gint>(edit.removed.size()),
                                  to_utf8(edit.removed).c_str());
        }
        if (!edit.inserted.empty()) {
            g_signal_emit_by_name(obj, "text-insert", offset, static_cast<gint>(edit.inserted.size()),
                                  to_utf8(edit.inserted).c_str());
        }
    }

    static gboolean apply_cb(gpointer self) {
        static_cast<AtspiBridge*>(self)->apply();
        return G_SOURCE_REMOVE;
    }

    // ---- Notices ----

    static void drop_notice(AtkObject* notification, AtkObject* label) {
        reinterpret_cast<OrluneAtkNotice*>(notification)->child = nullptr;
        g_object_unref(label);
        g_object_unref(notification);
    }

    // One notification in the status bar, its text in its one label: the
    // screen reader speaks the label alone, shows it in braille and keeps
    // it in its notification history.
    void show_notice(const std::string& text) {
        if (!status_bar_) status_bar_ = make_notice_object(ATK_ROLE_STATUSBAR, "Orlune", g_app, nullptr);
        AtkObject* notification = make_notice_object(ATK_ROLE_NOTIFICATION, "", status_bar_, nullptr);
        AtkObject* label = make_notice_object(ATK_ROLE_LABEL, text, notification, nullptr);
        reinterpret_cast<OrluneAtkNotice*>(notification)->child = label;
        notices_shown_.emplace_back(notification, label);
        if (notices_shown_.size() > kNoticesKept) {
            drop_notice(notices_shown_.front().first, notices_shown_.front().second);
            notices_shown_.pop_front();
        }
        atk_object_notify_state_change(notification, ATK_STATE_SHOWING, TRUE);
    }

    static double now_seconds() { return static_cast<double>(g_get_monotonic_time()) / 1e6; }

    // Shows what is due, and comes back when more is.
    void pump_notices() {
        const double now = now_seconds();
        while (auto text = pacer_.take(now)) show_notice(*text);
        const auto at = pacer_.next_at();
        if (!at || notice_timer_) return;
        const double wait_ms = std::max(0.0, (*at - now) * 1000.0);
        notice_timer_ = g_timeout_source_new(static_cast<guint>(wait_ms) + 1);
        g_source_set_callback(
            notice_timer_,
            [](gpointer self) -> gboolean {
                auto* bridge = static_cast<AtspiBridge*>(self);
                bridge->notice_timer_ = nullptr;
                bridge->pump_notices();
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        g_source_attach(notice_timer_, context_);
        g_source_unref(notice_timer_);
    }

    void keys_cut_notices() {
        if (const std::size_t dropped = pacer_.key_pressed(now_seconds())) {
            log_debug("AT-SPI : {} textes coupés par une touche, au journal", dropped);
        }
        if (notice_timer_) g_source_destroy(notice_timer_);
        notice_timer_ = nullptr;
    }

    void apply() {
        std::vector<A11yChange> changes;
        std::vector<LiveText> live;
        std::vector<A11yNotice> notices;
        A11yTreeDelta delta;
        {
            std::lock_guard lock(mutex_);
            changes.swap(pending_changes_);
            live.swap(pending_live_);
            notices.swap(pending_notices_);
            delta = std::move(pending_delta_);
            pending_delta_ = {};
            delta_pending_ = false;
            scheduled_ = false;
        }
        // The screen reader handles events in order: the notice goes ahead
        // of the frame's tree changes (a journal that scrolls renames every
        // row), so the game's text is not kept waiting behind them.
        pacer_.add(notices, now_seconds());
        pump_notices();
        const auto old_focus = focus_;
        // What the bus was last told of the nodes whose text or state
        // changed, for the events below.
        std::unordered_map<std::uint64_t, A11yNode> told;
        for (const auto& change : changes) {
            if (change.kind != A11yChangeKind::Value && change.kind != A11yChangeKind::State) continue;
            if (const A11yNode* node = published_.find(change.id)) told.try_emplace(change.id, *node);
        }
        auto told_of = [&told](std::uint64_t id) -> const A11yNode* {
            auto it = told.find(id);
            return it == told.end() ? nullptr : &it->second;
        };
        published_.apply(delta);
        std::size_t next_live = 0;
        std::unordered_set<std::uint64_t> added;
        std::vector<std::uint64_t> carets;  // after the focus, which is told last
        for (const auto& change : changes) {
            const A11yNode* node = published_.find(change.id);
            switch (change.kind) {
            case A11yChangeKind::Removed:
                forget(change.id);
                break;
            case A11yChangeKind::Added:
                if (node) {
                    AtkObject* parent = g_app;
                    if (node->parent) {
                        auto it = g_objects.find(*node->parent);
                        parent = it == g_objects.end() ? nullptr : it->second;
                    }
                    // Only a parent a client has seen needs to hear of it;
                    // a client reading a new parent finds its children, so
                    // a whole new subtree (the journal window's hundreds of
                    // rows) is told once, not row by row.
                    const bool parent_new = node->parent && added.count(*node->parent);
                    added.insert(change.id);
                    if (parent && !parent_new) {
                        if (AtkObject* obj = object_for(change.id)) {
                            g_signal_emit_by_name(parent, "children-changed::add", node_index_in_parent(obj), obj);
                        }
                    }
                }
                break;
            case A11yChangeKind::Name:
                if (auto it = g_objects.find(change.id); node && it != g_objects.end()) {
                    atk_object_set_name(it->second, node->label.str().c_str());
                }
                break;
            case A11yChangeKind::Value:
                if (auto it = g_objects.find(change.id); node && it != g_objects.end() && has_text(*node)) {
                    auto* self = reinterpret_cast<OrluneAtkNode*>(it->second);
                    const A11yNode* before = told_of(change.id);
                    text_edited(it->second, before ? text_of(*before) : std::u32string(), text_of(*node));
                    const int count = node->value ? static_cast<int>(char_count(*node->value)) : 0;
                    self->char_count = count;
                    // A field with a caret says where it went with its own change.
                    if (node->role == A11yRole::TextInput && !node->caret) {
                        g_signal_emit_by_name(it->second, "text-caret-moved", count);
                    }
                }
                break;
            case A11yChangeKind::State:
                if (auto it = g_objects.find(change.id); node && it != g_objects.end()) {
                    const A11yNode* before = told_of(change.id);
                    if (!before || before->enabled != node->enabled) {
                        atk_object_notify_state_change(it->second, ATK_STATE_ENABLED, node->enabled);
                        atk_object_notify_state_change(it->second, ATK_STATE_SENSITIVE, node->enabled);
                    }
                    if (!before || before->expanded != node->expanded) {
                        atk_object_notify_state_change(it->second, ATK_STATE_EXPANDED, node->expanded.value_or(false));
                    }
                    if (!before || before->selected != node->selected) {
                        atk_object_notify_state_change(it->second, ATK_STATE_SELECTED, node->selected.value_or(false));
                    }
                }
                break;
            case A11yChangeKind::Caret:
                carets.push_back(change.id);
                break;
            case A11yChangeKind::Live:
                // A later batch may already have emptied the slot: the text
                // handed over with the change is the one to speak.
                while (next_live < live.size() && live[next_live].id != change.id) ++next_live;
                if (next_live < live.size()) {
                    if (AtkObject* obj = object_for(change.id)) {
                        g_signal_emit_by_name(obj, "announcement", live[next_live].text.str().c_str());
                    }
                    ++next_live;
                }
                break;
            case A11yChangeKind::Focus:
                break;
            }
        }
        // Objects of nodes gone through several frames at once.
        std::vector<std::uint64_t> stale;
        for (const auto& [id, obj] : g_objects) {
            if (!published_.find(id)) stale.push_back(id);
        }
        for (auto id : stale) forget(id);

        focus_ = published_.focus();
        const bool came_back = window_activation();
        if (focus_ != old_focus || (came_back && focus_)) {
            if (old_focus && old_focus != focus_) {
                if (auto it = g_objects.find(*old_focus); it != g_objects.end()) {
                    atk_object_notify_state_change(it->second, ATK_STATE_FOCUSED, FALSE);
                }
            }
            if (focus_) {
                if (AtkObject* obj = object_for(*focus_)) atk_object_notify_state_change(obj, ATK_STATE_FOCUSED, TRUE);
            }
        }
        for (auto id : carets) {
            const A11yNode* node = published_.find(id);
            if (auto it = g_objects.find(id); node && it != g_objects.end() && has_text(*node)) {
                caret_moved(it->second, *node);
            }
        }
    }

    SDL_Window* window_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
    bool bridged_ = false;

    // GUI thread.
    A11yTree last_;

    std::mutex mutex_;
    // From the tree the GLib thread has to the last one published.
    A11yTreeDelta pending_delta_;
    bool delta_pending_ = false;
    std::vector<A11yChange> pending_changes_;
    std::vector<LiveText> pending_live_;
    std::vector<A11yNotice> pending_notices_;
    bool scheduled_ = false;

    // GLib thread.
    IndexedTree published_;
    std::optional<std::uint64_t> focus_;
    AtkObject* status_bar_ = nullptr;
    std::deque<std::pair<AtkObject*, AtkObject*>> notices_shown_;  // (notification, label), oldest first
    NoticePacer pacer_;
    GSource* notice_timer_ = nullptr;
};

}  // namespace
}  // namespace atspi

std::unique_ptr<A11yBridge> start_a11y_bridge(SDL_Window* window) {
    if (!window || g_getenv("NO_AT_BRIDGE")) return nullptr;
    // The X key events, which carry what screen readers match their keys on.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return std::make_unique<atspi::AtspiBridge>(window);
}

}  // namespace orlune
