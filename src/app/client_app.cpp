/*
 * Builds the application object with its server address. It carries kept state between runs in the
 * settings store as three entries: a JSON record, the review lines and the command history, each
 * written and read back under its own line limit.
 */
#include "app/client_app.h"

#include <cstdlib>

#include <nlohmann/json.hpp>
#include "common/log.h"

#include "app/store/kept_lines.h"
#include "app/store/settings_store.h"
#include "app/store/transcript_writer.h"
#include "common/text.h"

#include "sound/sound_player.h"
#include "speech/native_speech.h"
#include "speech/voice_engine.h"

namespace orlune {

std::string server_url_from_env() {
    if (const char* value = std::getenv("ORLUNE_SERVEUR")) {
        std::string url(value);
        if (is_valid_utf8(url) && (url.starts_with("ws://") || url.starts_with("wss://"))) return url;
        // A mistyped address would otherwise send the player to the default
        // server without a word. Bytes that are not UTF-8 are shown replaced.
        log_warn("ORLUNE_SERVEUR ignoré, ce n'est pas une adresse ws:// ou wss:// : « {} »",
                     to_utf8(to_u32(url)));
    }
    return ORLUNE_DEFAULT_SERVER;
}

ClientApp::ClientApp(Platform p) : platform(std::move(p)), server_url(server_url_from_env()) {}

ClientApp::~ClientApp() = default;

StoredRecord ClientApp::stored_record() const {
    return StoredRecord{.news_total = news_total, .map_floating = map_floating};
}

void ClientApp::keep_in(SettingsStore& store) const {
    store.set(kAppStoreKey, write_stored_record(stored_record()));
    store.set(kReviewStoreKey, write_kept_lines(review_lines, kReviewLimit));
    store.set(kHistoryStoreKey, write_kept_lines(history, kHistoryLimit));
}

void ClientApp::restore_from(const SettingsStore& store) {
    // Of the stored record, only map_floating is applied here; news_total is read but not
    // restored.
    if (auto record = store.get(kAppStoreKey)) {
        // The map stays where the player left it.
        if (auto stored = read_stored_record(*record)) map_floating = stored->map_floating;
    }
    if (auto text = store.get(kHistoryStoreKey)) history = read_kept_lines(*text, kHistoryLimit);
    if (auto text = store.get(kReviewStoreKey)) {
        auto lines = read_kept_lines(*text, kReviewLimit);
        // A run that heard nothing new leaves one mark, not two.
        if (!lines.empty() && lines.back() != kPreviousSessionMark) lines.emplace_back(kPreviousSessionMark);
        // The mark can push a full list one past kReviewLimit; dropping the oldest line brings it
        // back to the limit. For example, a full list plus the mark loses its first line.
        if (lines.size() > kReviewLimit) lines.erase(lines.begin());
        review_lines = std::move(lines);
        // The review cursor starts just past the last line.
        review_pos = review_lines.size();
    }
}

std::string write_stored_record(const StoredRecord& record) {
    nlohmann::ordered_json j;
    j["news_total"] = record.news_total;
    j["map_floating"] = record.map_floating;
    return j.dump();
}

std::optional<StoredRecord> read_stored_record(const std::string& text) {
    // Parsing runs without exceptions: bad JSON or a non-object gives nothing, and a missing or
    // mistyped field keeps its default.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    StoredRecord record;
    if (auto it = j.find("news_total"); it != j.end() && it->is_number_unsigned()) {
        record.news_total = it->get<std::uint64_t>();
    }
    if (auto it = j.find("map_floating"); it != j.end() && it->is_boolean()) {
        record.map_floating = it->get<bool>();
    }
    return record;
}

}  // namespace orlune
