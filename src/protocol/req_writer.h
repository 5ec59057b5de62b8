#pragma once
// Writing a client request as compact JSON (the caller adds "&REQ").
#include <string>

#include "protocol/messages.h"

namespace orlune::proto {

inline constexpr const char* kClientVersion = "0.16.2";

std::string write_req_msg(const ReqMsg& req);

}  // namespace orlune::proto
