/*
 * Provides a Harness that builds a ClientApp already online over a connection that records what it
 * sends and never delivers events. Each frame call runs update_before_panels on a fresh input with
 * a clock that moves 0.1 s per call. take then pulls out the messages of one op.
 */
#pragma once
// A client whose frames run without a window, against a recording
// connection.
#include <memory>
#include <string>
#include <vector>

#include "app/client_app.h"
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"

namespace orlune {

struct RecordingSender : session::WsSender {
    std::vector<std::string> sent;
    void send_text(std::string text) override { sent.push_back(std::move(text)); }
};

struct NoEvents : session::WsReceiver {
    void drain(std::vector<session::WsEvent>&) override {}
};

struct Harness {
    std::shared_ptr<RecordingSender> sender = std::make_shared<RecordingSender>();
    ClientApp app{Platform{}};

    Harness() {
        app.connection = session::WsConnection{sender, std::make_shared<NoEvents>()};
        app.connect_started = true;
        app.conn_state = ConnState::Online;
        // A fixed zero offset keeps whatever a frame reports about the clock the same from run to
        // run.
        app.platform.utc_offset_seconds = [] { return 0L; };
    }

    FramePlan frame(float width, std::vector<KeyEvent> keys = {}) {
        FrameInput input;
        // The time advances before it is read, so the first frame runs at 0.1, the second at 0.2,
        // and so on.
        input.time = now += 0.1;
        input.width = width;
        input.height = 600;
        input.keys = std::move(keys);
        // The frame runs on the stored copy so tests can read its keys' consumed flags afterwards
        // through last_input.
        last_input = input;
        auto plan = app.update_before_panels(last_input);
        return plan;
    }

    std::vector<std::string> take(const std::string& op) {
        std::vector<std::string> found;
        for (const auto& text : sender->sent) {
            // Only texts with this exact op pair match, and their first four characters are
            // dropped so tests compare against the bare JSON object.
            if (text.find("\"op\":\"" + op + "\"") != std::string::npos) found.push_back(text.substr(4));
        }
        // Everything sent is cleared, matching or not, so the next take sees only what later
        // frames send.
        sender->sent.clear();
        return found;
    }

    double now = 0.0;
    FrameInput last_input;
};

}  // namespace orlune
