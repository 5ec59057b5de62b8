/*
 * Keeps string settings in a sorted map, loaded from a JSON object file and written back as
 * indented JSON. Loading keeps only string values and treats a missing or malformed file as an
 * empty store. Saving creates the folder first, then either writes at once through the store's
 * writer or hands it a copy for the background, both replacing the file atomically. The writer is
 * created only on the first save.
 */
#include "app/store/settings_store.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>
#include "common/log.h"

#include "app/store/atomic_file.h"
#include "app/store/store_writer.h"
#include "common/user_data_dir.h"

namespace orlune {
namespace {

std::string to_text(const std::map<std::string, std::string>& values) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    // The map iterates in key order, so keys come out sorted and the same contents always give the
    // same text.
    for (const auto& [key, value] : values) j[key] = value;
    // Bytes that are not UTF-8 (a window name cut mid-character) must not
    // stop the save.
    return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

bool make_parent(const std::filesystem::path& file, std::string& error) {
    if (!file.has_parent_path()) return true;
    std::error_code ec;
    // An existing folder is not an error; the error_code overload reports failure without
    // throwing.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) error = "dossier " + file.parent_path().string() + " impossible à créer : " + ec.message();
    return !ec;
}

}  // namespace

SettingsStore::SettingsStore() = default;
SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}
SettingsStore::~SettingsStore() = default;
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;

SettingsStore SettingsStore::load(const std::filesystem::path& file) {
    SettingsStore store(file);
    std::ifstream in(file, std::ios::binary);
    if (!in) return store;
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto j = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        // Starting over beats not starting; the next save replaces it.
        log_warn("réglages illisibles, ignorés : {}", file.string());
        return store;
    }
    for (auto& [key, value] : j.items()) {
        // Non-string values are dropped, so a number or object under a key later reads as absent.
        if (value.is_string()) store.values_[key] = value.get<std::string>();
    }
    return store;
}

std::optional<std::string> SettingsStore::get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void SettingsStore::set(const std::string& key, std::string value) { values_[key] = std::move(value); }

std::string SettingsStore::contents() const { return to_text(values_); }

Result<bool> write_settings_file(const std::filesystem::path& file, const std::string& contents) {
    if (file.empty()) return Result<bool>::fail("aucun dossier de réglages");
    std::string error;
    if (!make_parent(file, error)) return Result<bool>::fail(error);
    return write_file_atomically(file, contents);
}

StoreWriter& SettingsStore::writer() const {
    // Made on first use, so a store that never saves starts no writer; writer_ being mutable lets
    // the const save() do this.
    if (!writer_) writer_ = std::make_unique<StoreWriter>();
    return *writer_;
}

Result<bool> SettingsStore::save() const {
    if (file_.empty()) return Result<bool>::fail("aucun dossier de réglages");
    std::string error;
    if (!make_parent(file_, error)) return Result<bool>::fail(error);
    // write_now drops a background job not yet taken and waits for one being written, so these
    // contents are the last ones written.
    return writer().write_now(file_, to_text(values_));
}

void SettingsStore::save_in_background() {
    if (file_.empty()) return;
    if (std::string error; !make_parent(file_, error)) {
        log_warn("réglages non enregistrés : {}", error);
        return;
    }
    writer().write_later(file_, to_text(values_));
}

std::filesystem::path default_settings_path() {
    if (auto dir = user_data_dir()) return *dir / "settings.json";
    return {};
}

}  // namespace orlune
