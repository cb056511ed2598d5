// The gradient effect on a label's mesh rebuild: a text-like mesh of 300 glyph quads with the
// soft edge of a reveal crossing it, and with both key lines outside it (the cost of a copy).
// Each iteration restores the mesh first; that assignment is part of the measured time, and
// the round trip alone is measured for comparison.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"
#include "game/effects/Gradient.h"

namespace {

constexpr int GlyphsPerLine = 30;
constexpr int Lines = 10;
constexpr float Advance = 20;
constexpr float LineWidth = GlyphsPerLine * Advance;

engine::VertexHelper GlyphMesh() {
    engine::VertexHelper vh;
    for (int line = 0; line < Lines; ++line)
        for (int i = 0; i < GlyphsPerLine; ++i) {
            float x0 = i * Advance + 2, x1 = x0 + Advance - 4;
            float y0 = -line * 30.0f - 24, y1 = y0 + 22;
            std::array<engine::UIVertex, 4> quad;
            const engine::Vector2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
            for (int c = 0; c < 4; ++c) {
                quad[c].position = engine::Vector3(corners[c]);
                quad[c].uv0 = {corners[c].x / 512, corners[c].y / 512};
            }
            vh.AddUIVertexQuad(quad);
        }
    return vh;
}

void RunGradient(benchmark::State& state, float edge) {
    engine::Scene scene;
    engine::GameObject* label = scene.CreateRoot("Label");
    label->AddComponent<engine::RectTransform>();
    auto* effect = label->AddComponent<game::Gradient>();
    const float labelX = label->GetComponent<engine::RectTransform>()->worldPosition().x;
    effect->isEnabled = true;
    effect->left = labelX;
    effect->right = labelX + LineWidth;
    effect->gradient.SetKeys({}, {{1, edge - 0.048828125f}, {0, edge}});

    const engine::VertexHelper original = GlyphMesh();
    engine::VertexHelper vh;
    for (auto _ : state) {
        vh = original;
        effect->ModifyMesh(vh);
        benchmark::DoNotOptimize(vh.Vertices().data());
    }
    state.counters["vertices out"] = static_cast<double>(vh.currentIndexCount());
}

void BM_KeysCrossingTheText(benchmark::State& state) { RunGradient(state, 0.52f); } // both lines fall on glyphs
void BM_KeysOutsideTheText(benchmark::State& state) { RunGradient(state, -0.5f); }

// The floor under both: restoring the mesh and the builder's own read and write of it.
void BM_MeshRoundTripOnly(benchmark::State& state) {
    const engine::VertexHelper original = GlyphMesh();
    engine::VertexHelper vh;
    std::vector<engine::UIVertex> stream;
    for (auto _ : state) {
        vh = original;
        vh.GetUIVertexStream(stream);
        vh.Clear();
        vh.AddUIVertexTriangleStream(stream);
        benchmark::DoNotOptimize(vh.Vertices().data());
    }
}

BENCHMARK(BM_KeysCrossingTheText);
BENCHMARK(BM_KeysOutsideTheText);
BENCHMARK(BM_MeshRoundTripOnly);

} // namespace
