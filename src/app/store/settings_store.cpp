#include "app/store/settings_store.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace orlune {

SettingsStore SettingsStore::load(const std::filesystem::path& file) {
    SettingsStore store(file);
    std::ifstream in(file, std::ios::binary);
    if (!in) return store;
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto j = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return store;
    for (auto& [key, value] : j.items()) {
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

Result<bool> SettingsStore::save() const {
    if (file_.empty()) return Result<bool>::fail("no store file");
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values_) j[key] = value;
    auto tmp = file_;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return Result<bool>::fail("cannot write " + tmp.string());
        out << j.dump(2) << '\n';
        if (!out.flush()) return Result<bool>::fail("cannot write " + tmp.string());
    }
    std::filesystem::rename(tmp, file_, ec);
    if (ec) return Result<bool>::fail("cannot replace " + file_.string() + ": " + ec.message());
    return Result<bool>::ok(true);
}

std::filesystem::path default_settings_path() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = ".";
    }
    return base / "Orlune" / "settings.json";
}

}  // namespace orlune
