// The news panel beside the welcome screen.
#include <imgui.h>

#include "app/client_app.h"
#include "app/frame/gui_frame.h"
#include "app/frame/layout_job_gui.h"
#include "app/welcome/news_texts.h"

namespace orlune {
namespace {

void label(const GuiFonts& fonts, std::string text, float size, Color color, float wrap = 0.0f) {
    LayoutJob job;
    job.runs.push_back(TextRun{std::move(text), FontFamily::Proportional, size, color, std::nullopt, false, std::nullopt});
    if (wrap > 0.0f) job.wrap_width = wrap;
    draw_layout_job(fonts, job);
}

Color default_text_color() {
    const ImVec4 c = ImGui::GetStyle().Colors[ImGuiCol_Text];
    return Color{static_cast<std::uint8_t>(c.x * 255), static_cast<std::uint8_t>(c.y * 255),
                 static_cast<std::uint8_t>(c.z * 255), static_cast<std::uint8_t>(c.w * 255)};
}

}  // namespace

void draw_news(ClientApp& app, GuiFrame& gui) {
    const float fs = app.font_size;
    const Color accent = accent_color(app.background_color);
    const NewsPager pager = news_pager(app.news_offset, app.news.size(), app.news_total);
    ImGui::Dummy(ImVec2(0, 6));
    label(gui.fonts, "Journal de bord", fs * 1.1f, accent);
    if (pager.range) {
        ImGui::SameLine();
        label(gui.fonts, *pager.range, fs * 0.8f, with_alpha(app.foreground_color, 0.6f));
    }
    ImGui::Dummy(ImVec2(0, 4));
    if (pager.show_buttons) {
        std::optional<std::uint64_t> request;
        ScopedFont font(gui.fonts, FontFamily::Proportional, fs * 0.9f);
        ImGui::BeginDisabled(!pager.older_enabled);
        if (ImGui::Button(" ‹ précédents ")) request = pager.older_offset;
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::BeginDisabled(!pager.newer_enabled);
        if (ImGui::Button(" suivants › ") && !request) request = pager.newer_offset;
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::BeginDisabled(!pager.latest_enabled);
        if (ImGui::Button(" » ") && !request) request = 0;
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
            ImGui::SetTooltip("Revenir aux plus récents");
        }
        ImGui::EndDisabled();
        ImGui::Dummy(ImVec2(0, 4));
        if (request) app.send_request(proto::NewsRequest{*request});
    }
    ImGui::Separator();
    ImGui::BeginChild("##articles");
    const float wrap = ImGui::GetContentRegionAvail().x;
    for (const auto& article : app.news) {
        ImGui::Dummy(ImVec2(0, 8));
        label(gui.fonts, news_header_text(article), fs * 0.85f, with_alpha(app.foreground_color, 0.6f), wrap);
        label(gui.fonts, article.title, fs, accent, wrap);
        ImGui::Dummy(ImVec2(0, 2));
        label(gui.fonts, article.body, fs * 0.9f, default_text_color(), wrap);
        ImGui::Dummy(ImVec2(0, 8));
        ImGui::Separator();
    }
    ImGui::EndChild();
}

}  // namespace orlune
