/*
 * Checks that write_req_msg turns each request type into compact JSON with "op" as the first key.
 * Empty lists are written as [], an absent optional field is left out, and player text is escaped
 * so the request still parses.
 */
#include "protocol/req_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlune::proto {
namespace {

TEST(ReqWriter, EveryRequestIsCompactJsonWithOpFirst) {
    const std::vector<std::pair<ReqMsg, std::string>> cases = {
        {Hello{},
         R"({"op":"hello","client_version":"0.16.2","compression":["zstd"],)"
         R"("features":["speech_interrupt","windows_client","sounds"]})"},
        {NewsRequest{20}, R"({"op":"news","offset":20})"},
        {NewsRequest{18446744073709551615ull}, R"({"op":"news","offset":18446744073709551615})"},
        {Recover{"jeton-42"}, R"({"op":"recover","token":"jeton-42"})"},
        {Layout{true, 80}, R"({"op":"layout","compact":true,"columns":80})"},
        {Layout{false, std::nullopt}, R"({"op":"layout","compact":false})"},
        {Clock{60}, R"({"op":"clock","utc_offset_minutes":60})"},
        {Clock{-570}, R"({"op":"clock","utc_offset_minutes":-570})"},
        {AlarmStop{}, R"({"op":"alarm_stop"})"},
        {Voices{{{"Hortense", true}, {"Julie", false}}},
         R"({"op":"voices","voices":[{"name":"Hortense","local":true},{"name":"Julie","local":false}]})"},
        {Voices{}, R"({"op":"voices","voices":[]})"},
        {LocalSounds{{"pluie.ogg", "cloche.wav"}}, R"({"op":"local_sounds","names":["pluie.ogg","cloche.wav"]})"},
        {LocalSounds{}, R"({"op":"local_sounds","names":[]})"},
        {Complete{"regarder l'épée"}, R"({"op":"complete","line":"regarder l'épée"})"},
        {KeyboardHelp{}, R"({"op":"keyboard_help"})"},
    };
    for (const auto& [req, expected] : cases) {
        EXPECT_EQ(write_req_msg(req), expected);
    }
}

TEST(ReqWriter, PlayerTextIsEscapedAndNeverBreaksTheRequest) {
    EXPECT_EQ(write_req_msg(Complete{"dire \"bonjour\"\\\n\t\x01"}),
              R"({"op":"complete","line":"dire \"bonjour\"\\\n\t\u0001"})");
    // A stray byte that is not UTF-8 is replaced rather than losing the request.
    EXPECT_EQ(write_req_msg(Complete{"a\xff" "b"}), "{\"op\":\"complete\",\"line\":\"a\xEF\xBF\xBD" "b\"}");
}

}  // namespace
}  // namespace orlune::proto
