// Dear ImGui as the peer of the tool UI's drawing: the same 5,000 framed rectangles as the tool UI's
// render walk (a fill and an outline each), and the same 2,000 texts of 20 characters as the label
// bench at about the same font size, built into draw lists each frame. The tool UI's own figures are
// BM_UiRenderRecorded/5000 (into a render command buffer) and BM_UiLabels/2000.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdio>
#include <vector>

namespace
{
// A context with a built font atlas (never uploaded: only the draw lists are measured).
struct ImGuiFrameSource
{
    ImGuiContext* context = nullptr;
    explicit ImGuiFrameSource(float fontSize)
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1920.0f, 1080.0f);
        io.DeltaTime = 1.0f / 60.0f;
        io.IniFilename = nullptr;
        ImFontConfig config;
        config.SizePixels = fontSize;
        io.Fonts->AddFontDefault(&config);
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~ImGuiFrameSource() { ImGui::DestroyContext(context); }
};

void BM_ImGuiFramedRects(benchmark::State& state)
{
    ImGuiFrameSource source(13.0f);
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        for (int i = 0; i < count; ++i)
        {
            const ImVec2 a(float((i % 10) * 22 + i % 700), float((i / 10) % 500));
            const ImVec2 b(a.x + 20.0f, a.y + 20.0f);
            list->AddRectFilled(a, b, IM_COL32(90, 90, 90, 255));
            list->AddRect(a, b, IM_COL32(200, 200, 200, 255));
        }
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImGuiFramedRects)->Arg(5000);

void BM_ImGuiLabels(benchmark::State& state)
{
    ImGuiFrameSource source(8.0f);
    const int count = int(state.range(0));
    std::vector<char> texts[2];
    for (int frame = 0; frame < 2; ++frame)
    {
        texts[frame].resize(size_t(count) * 32);
        for (int i = 0; i < count; ++i)
            std::snprintf(&texts[frame][size_t(i) * 32], 32, "Label %04d of 2000 %c", i, frame ? 'B' : 'A');
    }
    int frame = 0;
    for (auto _ : state)
    {
        frame ^= 1;
        ImGui::NewFrame();
        // A draw list holds 65,536 vertices (16-bit indices): 400 texts per window.
        ImDrawList* list = nullptr;
        for (int i = 0; i < count; ++i)
        {
            if (i % 400 == 0)
            {
                if (list)
                    ImGui::End();
                char name[16];
                std::snprintf(name, sizeof(name), "Labels%d", i / 400);
                ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
                ImGui::SetNextWindowSize(ImVec2(1920.0f, 1080.0f));
                ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
                list = ImGui::GetWindowDrawList();
            }
            const char* text = &texts[frame][size_t(i) * 32];
            // Measured as the labels measure theirs, then drawn.
            const ImVec2 size = ImGui::CalcTextSize(text);
            benchmark::DoNotOptimize(size.x);
            list->AddText(ImVec2(float(i % 10) * 190.0f, float(i / 10) * 5.0f), IM_COL32_WHITE, text);
        }
        if (list)
            ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImGuiLabels)->Arg(2000)->Unit(benchmark::kMicrosecond);
} // namespace
