#pragma once
// What the welcome screen says, in writing and aloud.
#include <optional>
#include <string>

#include "app/model/conn_state.h"

namespace orlune {

class ClientApp;

enum class StatusTone { Error, Connecting, Online };

struct StatusLine {
    std::string text;
    StatusTone tone = StatusTone::Connecting;
};

StatusLine welcome_status_line(const ClientApp& app, double now);
std::string welcome_button_text(ConnState state);
// The sentence spoken for the state (the refusal notice wins when present).
std::string welcome_spoken_status(ConnState state, const std::optional<std::string>& refused_notice);

}  // namespace orlune
