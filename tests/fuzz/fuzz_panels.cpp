// What the panels make from the server's data without a window: the map's
// scene and its kept copy, one frame of an animated block for a band of the
// screen, panel lines, box edges, and the byte bounds' cuts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/anim/anim_frame.h"
#include "app/gui/box_border.h"
#include "app/gui/panel_text.h"
#include "app/map/map_scene.h"
#include "app/map/map_scene_cache.h"
#include "app/model/state_bounds.h"

namespace {

// Takes fixed-size values off the front of the input. When fewer bytes remain than the type needs,
// only those bytes are copied over a zeroed value, so reads past the end give zeros or partly
// filled values instead of failing.
struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    template <class T>
    T take() {
        T v{};
        const std::size_t k = n < sizeof(T) ? n : sizeof(T);
        std::memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
    // The bytes not yet taken, viewed as text.
    std::string_view rest() const { return {reinterpret_cast<const char*>(p), n}; }
};

// v == v is false only for NaN, and the bounds turn away infinities and huge sizes. For example, a
// NaN width becomes 300.
float finite(float v, float fallback) { return v == v && v > -1e6f && v < 1e6f ? v : fallback; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlune;
    Reader in{data, size};
    const auto rotation = in.take<std::uint32_t>();
    const float width = finite(in.take<float>(), 300.0f);
    const float top = finite(in.take<float>(), 0.0f);
    const float band = finite(in.take<float>(), 200.0f);
    // The modulo maps any byte onto 0..21, so the cast always gives one of those 22 values.
    const auto type = static_cast<proto::AnimationType>(in.take<std::uint8_t>() % 22);
    const auto limit = static_cast<std::size_t>(in.take<std::uint16_t>());

    // Rooms from the next bytes, at most a few hundred.
    MapData map;
    // A multiple of 4 becomes 0, 90, 180 or 270 (8 gives 8 / 4 % 4 = 2, so 180). Any other value
    // is kept raw, so odd angles reach the scene too.
    map.rotation = rotation % 4 == 0 ? (rotation / 4 % 4) * 90 : rotation;
    map.markers = rotation & 1;
    // Each room takes 15 bytes (three 4-byte ints and three single bytes), so the count follows
    // what is left, capped at 300.
    const std::size_t rooms = std::min<std::size_t>(in.n / 15, 300);
    for (std::size_t i = 0; i < rooms; ++i) {
        proto::MapRoom r;
        r.x = in.take<std::int32_t>();
        r.y = in.take<std::int32_t>();
        r.z = in.take<std::int32_t>();
        r.terrain = in.take<std::uint8_t>();
        r.marker = in.take<std::uint8_t>();
        r.solid = in.take<std::uint8_t>();
        map.rooms.push_back(r);
    }
    // Two requests with the same map, width and band must reuse the first scene, so exactly one
    // scene is made.
    MapSceneCache cache;
    (void)cache.scene(map, width, band);
    (void)cache.scene(map, width, band);
    if (cache.scenes_made() != 1) __builtin_trap();

    // Whatever follows the rooms is the panel text: its lines feed the animation and its first 64
    // bytes the box title.
    const std::string_view text = in.rest();
    std::vector<std::string> lines;
    for (const auto& line : panel_lines(text)) lines.push_back(line.rest);
    proto::AnimSpec spec;
    spec.animation = type;
    spec.lines = lines;
    spec.duration_ms = 700;
    spec.zone.border = (rotation & 2) != 0;
    // Keeps the zone width in 0..199.
    spec.zone.width = rotation % 200;
    spec.zone.title = std::string(text.substr(0, 64));
    const MarkupStyle style;
    const Color fg{224, 224, 224, 255};
    const auto geometry = anim_geometry(spec, width, 10.0f, 10.0f, 20.0f);
    const auto range = anim_lines_in_view(geometry, 20.0f, lines.size(), top, top + band);
    // The range indexes lines below, so it must be ordered and end within them.
    if (range.first > range.end || range.end > lines.size()) __builtin_trap();
    std::vector<AnimLine> laid;
    for (std::size_t i = range.first; i < range.end; ++i) {
        // Every glyph is 10 wide, whatever the character or font.
        laid.push_back(anim_line(style, lines[i], [](char32_t, FontFamily) { return 10.0f; }));
    }
    const auto timing = anim_timing(spec, anim_max_rank(fg, spec), 0.0, 0.25);
    const auto colors = anim_colors(spec.params, fg);
    (void)anim_frame_glyphs(AnimFrameParams{spec, timing, geometry, colors, 10.0f, 20.0f, range.first}, laid);
    (void)box_border_rows(spec.zone.title, spec.zone.width);

    std::string cut(text);
    cut_text(cut, limit);
    // A cut text may be as long as the cut mark when the limit is shorter than the mark, for
    // example a limit of 0.
    if (cut.size() > std::max(limit, kCutMark.size())) __builtin_trap();
    cut_parts(lines, 1, limit);
    return 0;
}
