// Frames of the game view with a journal of 100 playing animated blocks of
// 5 lines of 60 characters, through the toolkit with no renderer behind it.
// Argument: the window's height; at 768 most blocks are out of sight and
// skipped, at 40000 every block is in sight and drawn.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include "app/a11y/a11y_tree.h"
#include "app/client_app.h"
#include "app/frame/frame_gui.h"
#include "app/gui/gui_frame.h"
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"
#include "main/font_atlas.h"

namespace orlune {
namespace {

std::deque<Entry> playing_blocks() {
    const proto::AnimationType types[] = {proto::AnimationType::Wave, proto::AnimationType::Decode,
                                          proto::AnimationType::Rainbow, proto::AnimationType::Converge};
    std::deque<Entry> journal;
    for (int i = 0; i < 100; ++i) {
        proto::AnimSpec spec;
        spec.id = "bloc-" + std::to_string(i);
        spec.header = "&CLR[#e8c170]Bloc " + std::to_string(i) + "&ECL";
        for (int k = 0; k < 5; ++k) {
            std::string line = "&CLR[#7fb3ff]";
            for (int c = 0; c < 60; ++c) line += static_cast<char>('a' + (c + k) % 26);
            spec.lines.push_back(line + "&ECL");
        }
        spec.animation = types[i % 4];
        spec.duration_ms = 1500;
        spec.cycles = 0;
        spec.zone.border = i % 2 == 0;
        spec.zone.width = 70;
        spec.zone.title = "titre";
        spec.params.stagger_ms = 20;
        journal.push_back(AnimEntry{spec, 0.0});
    }
    return journal;
}

void BM_FramePlayingBlocks(benchmark::State& state) {
    const float height = static_cast<float>(state.range(0));
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1024, height);
    // As the OpenGL 3 renderer: draw lists beyond 64k vertices are drawn in parts.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    GuiFonts fonts = build_font_atlas(15.0f);
    unsigned char* pixels = nullptr;
    int w = 0;
    int h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

    ClientApp app(Platform{});
    app.connect_started = true;
    app.conn_state = ConnState::Online;
    app.in_game = true;
    app.prompt = "PV 100/100 — Mana 40/40";
    app.journal = playing_blocks();
    GuiState gui_state;
    double now = 1.0;
    std::int64_t vertices = 0;
    for (auto _ : state) {
        FrameInput input;
        input.time = now;
        input.width = 1024;
        input.height = height;
        now += 0.016;
        FramePlan plan = app.update_before_panels(input);
        io.DeltaTime = 0.016f;
        ImGui::NewFrame();
        A11yTree tree;
        GuiFrame gui{fonts, gui_state, tree};
        draw_frame(app, plan, gui);
        ImGui::Render();
        vertices = ImGui::GetDrawData()->TotalVtxCount;
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    ImGui::DestroyContext();
}
BENCHMARK(BM_FramePlayingBlocks)->Arg(768)->Arg(40000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orlune
