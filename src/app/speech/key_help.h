#pragma once
// The client's own keys, as Ctrl+F1 reads them and as the README lists them.
#include <string>
#include <vector>

namespace orlune {

struct KeyHelpRow {
    const char* keys;
    const char* effect;
};

const std::vector<KeyHelpRow>& key_help_rows();
// One line a key: "keys : effect".
std::string key_help_text();

}  // namespace orlune
