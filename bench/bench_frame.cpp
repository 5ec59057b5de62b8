// One frame of the game view at 1024x768 with a full journal, through the
// toolkit with no renderer behind it.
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

std::deque<Entry> mixed_journal() {
    std::deque<Entry> journal;
    for (int i = 0; i < 100; ++i) {
        switch (i % 4) {
        case 0:
            journal.push_back(TextEntry{"&CLR[#ffcc00]Le marchand&ECL vous dit : « Bienvenue, voyageur ! » (" +
                                        std::to_string(i) + ")"});
            break;
        case 1:
            journal.push_back(TextEntry{
                "Place du Marché\nUne large place pavée, bordée d'étals colorés où se pressent marchands, "
                "badauds et voleurs à la tire. Au nord s'élève la fontaine des Portails ; au sud, les quais.\n"
                "&CLR[#8fbc8f|it:1]Sorties : nord, sud, est&ECL"});
            break;
        case 2:
            journal.push_back(TextEntry{"&CLR[bg:#400000|stk:#ffffff|#ff6060]Vous êtes blessé.&ECL PV 42/100"});
            break;
        default: {
            proto::AnimSpec spec;
            spec.header = "&CLR[#80c0ff]Le portail s'ouvre&ECL\n";
            spec.lines = {"  .-~~-.  ", " (  ()  ) ", "  '-..-'  "};
            journal.push_back(AnimEntry{spec, 0.0});
            break;
        }
        }
    }
    return journal;
}

// Frames of the game view over a given journal, from the second frame on.
void run_frames(benchmark::State& state, std::deque<Entry> journal, const char* prompt) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1024, 768);
    GuiFonts fonts = build_font_atlas(15.0f);
    unsigned char* pixels = nullptr;
    int w = 0;
    int h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

    ClientApp app(Platform{});
    // No connection is opened: the frame must keep the game view.
    app.connect_started = true;
    app.conn_state = ConnState::Online;
    app.in_game = true;
    app.prompt = prompt;
    app.journal = std::move(journal);
    const std::size_t entries = app.journal.size();
    GuiState gui_state;
    double now = 1.0;
    bool first = true;
    for (auto _ : state) {
        if (first) {
            // The first frame lays every entry out; the ones after keep it.
            state.PauseTiming();
        }
        FrameInput input;
        input.time = now;
        input.width = 1024;
        input.height = 768;
        now += 0.016;
        FramePlan plan = app.update_before_panels(input);
        io.DeltaTime = 0.016f;
        ImGui::NewFrame();
        A11yTree tree;
        GuiFrame gui{fonts, gui_state, tree};
        draw_frame(app, plan, gui);
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
        if (first) {
            state.ResumeTiming();
            first = false;
        }
    }
    if (!app.in_game || app.journal.size() != entries) state.SkipWithError("the game view was left");
    ImGui::DestroyContext();
}

void BM_FrameFullJournal(benchmark::State& state) { run_frames(state, mixed_journal(), "PV 100/100 — Mana 40/40"); }

// A journal of 100 long texts (range(0) KiB each), in the centred view.
void BM_FrameLongTexts(benchmark::State& state) {
    std::deque<Entry> journal;
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0)) * 1024) text += "&CLR[#ffcc00]mot&ECL suivant ";
    for (int i = 0; i < 100; ++i) journal.push_back(TextEntry{text});
    run_frames(state, std::move(journal), "");
}
// A full journal of 100 entries of 5 coloured lines of about 90 bytes.
void BM_FrameFiveLines(benchmark::State& state) {
    std::deque<Entry> journal;
    for (int i = 0; i < 100; ++i) {
        std::string text;
        for (int line = 0; line < 5; ++line) {
            if (line > 0) text += "\n";
            text += "&CLR[#ffcc00]Le gobelin&ECL vous frappe au bras gauche et vous inflige 12 points de dégâts (" +
                    std::to_string(i * 5 + line) + ").";
        }
        journal.push_back(TextEntry{text});
    }
    run_frames(state, std::move(journal), "PV 100/100 — Mana 40/40");
}
BENCHMARK(BM_FrameFiveLines)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_FrameLongTexts)->Arg(10)->Arg(40)->Arg(640)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_FrameFullJournal)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orlune
