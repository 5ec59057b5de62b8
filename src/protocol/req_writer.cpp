/*
 * Serialises each client request into the JSON object the server reads. std::visit picks the
 * lambda for the request's alternative. Each lambda starts from with_op, so "op" is the first key,
 * then adds that request's fields in a fixed order. The object is then dumped once as compact
 * text. AlarmStop and KeyboardHelp produce only the op.
 */
#include "protocol/req_writer.h"

#include <nlohmann/json.hpp>

namespace orlune::proto {
namespace {

// Insertion order is the order the server expects: "op" first.
using ojson = nlohmann::ordered_json;

// Gathers the lambdas' call operators into one overload set, so std::visit resolves each
// alternative to its own lambda. An alternative with no matching lambda fails to compile.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Deduction guide that lets Overloaded{...} take its base types from the lambdas it is given.
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// Returns an ordered object that holds only op; callers append their keys after it.
ojson with_op(const char* op) {
    ojson j = ojson::object();
    j["op"] = op;
    return j;
}

}  // namespace

// dump(-1, ...) writes no indentation or newlines. ensure_ascii false leaves non-ASCII UTF-8 as it
// is, and replace writes U+FFFD for invalid bytes instead of throwing.
std::string write_req_msg(const ReqMsg& req) {
    const ojson j = std::visit(
        Overloaded{
            [](const Hello&) {
                ojson o = with_op("hello");
                // Hello carries no data: the version, compression list and feature list are all
                // fixed here.
                o["client_version"] = kClientVersion;
                o["compression"] = ojson::array({"zstd"});
                o["features"] = ojson::array({"speech_interrupt", "windows_client", "sounds"});
                return o;
            },
            [](const NewsRequest& r) {
                ojson o = with_op("news");
                o["offset"] = r.offset;
                return o;
            },
            [](const Recover& r) {
                ojson o = with_op("recover");
                o["token"] = r.token;
                return o;
            },
            [](const Layout& r) {
                ojson o = with_op("layout");
                o["compact"] = r.compact;
                // With no columns value the key is omitted rather than written as null.
                if (r.columns) o["columns"] = *r.columns;
                return o;
            },
            [](const Clock& r) {
                ojson o = with_op("clock");
                o["utc_offset_minutes"] = r.utc_offset_minutes;
                return o;
            },
            [](const AlarmStop&) { return with_op("alarm_stop"); },
            [](const Voices& r) {
                ojson o = with_op("voices");
                ojson list = ojson::array();
                for (const auto& v : r.voices) {
                    ojson voice = ojson::object();
                    voice["name"] = v.name;
                    voice["local"] = v.local;
                    list.push_back(std::move(voice));
                }
                o["voices"] = std::move(list);
                return o;
            },
            [](const LocalSounds& r) {
                ojson o = with_op("local_sounds");
                o["names"] = r.names;
                return o;
            },
            [](const Complete& r) {
                ojson o = with_op("complete");
                o["line"] = r.line;
                return o;
            },
            [](const KeyboardHelp&) { return with_op("keyboard_help"); },
        },
        req);
    // A malformed byte in a player's text must not cost the whole request.
    return j.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

}  // namespace orlune::proto
