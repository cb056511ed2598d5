// One frame of 2,000 glyph-sized textured quads from one texture on the offscreen software
// target: quads with four identical corner colours (the renderer's exact copy path) against
// quads with per-vertex alpha (the triangle path). A benchmark of real text belongs here once
// the text service draws through the renderer.
#include <benchmark/benchmark.h>

#include "engine/core/Scene.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdater.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace engine;

constexpr int ScreenW = 1080, ScreenH = 1920;
constexpr int QuadCount = 2000, GlyphW = 11, GlyphH = 16, AtlasSize = 256;

Bitmap MakeAtlas() {
    Bitmap atlas;
    atlas.Width = atlas.Height = AtlasSize;
    atlas.Pixels.resize(AtlasSize * AtlasSize * 4);
    for (int y = 0; y < AtlasSize; ++y)
        for (int x = 0; x < AtlasSize; ++x) {
            uint8_t* p = atlas.PixelAt(x, y);
            p[0] = p[1] = p[2] = 255; // white texels, coverage in alpha, as a glyph atlas has
            p[3] = static_cast<uint8_t>((x * 7 + y * 13) % 256);
        }
    atlas.Version = 1;
    return atlas;
}

// A page of glyph quads, laid out in rows like text.
class GlyphPage final : public ComponentBase<GlyphPage, Graphic> {
public:
    static constexpr const char* StaticTypeName() { return "GlyphPage"; }
    const Bitmap* atlas = nullptr;
    bool perVertexAlpha = false;
    const Bitmap* mainTexture() const override { return atlas; }

protected:
    void OnPopulateMesh(VertexHelper& vh) override {
        const int perRow = ScreenW / (GlyphW + 1);
        for (int i = 0; i < QuadCount; ++i) {
            float x = static_cast<float>((i % perRow) * (GlyphW + 1));
            float y = static_cast<float>(ScreenH - (i / perRow + 1) * (GlyphH + 4));
            int cell = i % ((AtlasSize / GlyphW) * (AtlasSize / GlyphH));
            float u0 = static_cast<float>((cell % (AtlasSize / GlyphW)) * GlyphW) / AtlasSize;
            float v0 = static_cast<float>((cell / (AtlasSize / GlyphW)) * GlyphH) / AtlasSize;
            Rect r{x, y, GlyphW, GlyphH};
            int first = vh.currentVertCount();
            AddQuad(vh, r, {u0, v0}, {u0 + static_cast<float>(GlyphW) / AtlasSize, v0 + static_cast<float>(GlyphH) / AtlasSize},
                    {20, 20, 30, 255});
            if (perVertexAlpha) {
                UIVertex v;
                for (int k : {0, 3}) { // the bottom corners fade
                    vh.PopulateUIVertex(v, first + k);
                    v.color.a = 160;
                    vh.SetUIVertex(v, first + k);
                }
            }
        }
    }
};

void DrawGlyphQuads(benchmark::State& state, bool perVertexAlpha) {
    Bitmap atlas = MakeAtlas();
    Scene scene;
    GameObject* root = scene.CreateRoot("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->SetScreenSize(ScreenW, ScreenH);
    auto page = std::make_unique<GameObject>("Page");
    auto* pageRect = page->AddComponent<RectTransform>();
    pageRect->SetAnchors({0, 0}, {1, 1});
    pageRect->SetPivot({0, 0});
    pageRect->SetSizeDelta({0, 0});
    auto* glyphs = page->AddComponent<GlyphPage>();
    glyphs->atlas = &atlas;
    glyphs->perVertexAlpha = perVertexAlpha;
    root->AddChild(std::move(page));
    CanvasUpdater::RebuildGraphics(scene);

    OffscreenTarget target;
    std::string error;
    if (!target.Create(ScreenW, ScreenH, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        target.Draw(scene, Color::White());
        benchmark::DoNotOptimize(target.PixelAt(0, 0)); // waits for the drawing to finish
    }
    const RenderStats& stats = target.renderer().stats();
    state.counters["drawCalls"] = stats.DrawCalls;
    state.counters["vertices"] = stats.Vertices;
    state.counters["exactQuads"] = stats.FastQuads;
}

// The cost of clearing the target, which both cases above include.
void BM_ClearOnly(benchmark::State& state) {
    Scene scene;
    OffscreenTarget target;
    std::string error;
    if (!target.Create(ScreenW, ScreenH, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        target.Draw(scene, Color::White());
        benchmark::DoNotOptimize(target.PixelAt(0, 0));
    }
}

void BM_GlyphQuadsUniformColour(benchmark::State& state) { DrawGlyphQuads(state, false); }
void BM_GlyphQuadsPerVertexAlpha(benchmark::State& state) { DrawGlyphQuads(state, true); }

BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphQuadsUniformColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphQuadsPerVertexAlpha)->Unit(benchmark::kMillisecond);

} // namespace
