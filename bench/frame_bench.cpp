// Whole frames of the engine (runtime steps 1-7 without drawing, unless a case says so):
//  - a scene of 100 active objects, and the same scene with 10,000 more objects under an
//    inactive parent: inactive subtrees are skipped whole, so the two should cost about the same
//    (the counter "ratio" of the second case is its time over the first's);
//  - a screen full of text (about 2,000 glyphs) drawn on the offscreen software target;
//  - a frame where nothing changed (no mesh is rebuilt) beside one where a label's colour
//    changes every frame (that label's mesh is rebuilt each frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"
#include "engine/platform/Runtime.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/text/TextSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;

// Builds synthetic canvas scenes and times whole Runtime::RunFrame calls at a fixed 1/60 second
// step. BenchScene assembles an object tree, moves it into its scene and runs one frame, so
// first-frame work falls outside the timed loops. MakeTextScreen starts from an empty BenchScene,
// hangs labels under its canvas and runs a further frame for them. The benchmarks then repeat
// frames on the prepared scene and fill their counters after the loop. Spinner gives each image
// object a cheap Update to run.
class Spinner final : public ComponentBase<Spinner, Behaviour> {
public:
    static constexpr const char* StaticTypeName() { return "Spinner"; }
    void Update() override { angle += 1; }
    float angle = 0;
};

std::unique_ptr<GameObject> MakeUiObject(const std::string& name) {
    auto o = std::make_unique<GameObject>(name);
    o->AddComponent<RectTransform>();
    return o;
}

// The static initialiser runs once per process, so later calls reuse the first load. RELAY_ASSETS
// overrides the default folder, which is relative to the working directory.
void EnsureFont() {
    static bool loaded = [] {
        const char* assets = std::getenv("RELAY_ASSETS");
        std::string error;
        return TextSystem::Instance().LoadDefaultFont(assets ? assets : "build/bench/assets", &error);
    }();
    (void)loaded;
}

struct BenchScene {
    // Declared before runtime, so it is destroyed after the runtime that was built on it.
    Scene scene;
    std::unique_ptr<Runtime> runtime;
    GameObject* canvas = nullptr;

    explicit BenchScene(int activeObjects, int inactiveObjects) {
        auto root = MakeUiObject("Canvas");
        root->AddComponent<Canvas>();
        for (int i = 0; i < activeObjects; ++i) {
            auto child = MakeUiObject("Active" + std::to_string(i));
            child->AddComponent<Image>();
            child->AddComponent<Spinner>();
            root->AddChild(std::move(child));
        }
        if (inactiveObjects > 0) {
            auto hidden = MakeUiObject("Hidden");
            // Only the parent is switched off; the children keep their own active flag, so the
            // case depends on the parent's state hiding them.
            hidden->SetActive(false);
            for (int i = 0; i < inactiveObjects; ++i) {
                auto child = MakeUiObject("Inactive" + std::to_string(i));
                child->AddComponent<Image>();
                child->AddComponent<Spinner>();
                hidden->AddChild(std::move(child));
            }
            root->AddChild(std::move(hidden));
        }
        // Ownership moves to the scene; canvas is a plain pointer, used later to attach labels.
        canvas = scene.AddRoot(std::move(root));
        runtime = std::make_unique<Runtime>(scene);
        runtime->SetScreenSize(1080, 1920);
        runtime->RunFrame(1 / 60.0f, {});
    }
};

// Returns mean wall-clock seconds per frame; frames must be above zero because the total is
// divided by it.
double TimeFrames(BenchScene& s, int frames) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) s.runtime->RunFrame(1 / 60.0f, {});
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_Frame_100Active(benchmark::State& state) {
    BenchScene s(100, 0);
    for (auto _ : state) s.runtime->RunFrame(1 / 60.0f, {});
}
BENCHMARK(BM_Frame_100Active);

void BM_Frame_100Active_Plus10000Inactive(benchmark::State& state) {
    BenchScene s(100, 10000);
    BenchScene plain(100, 0);
    for (auto _ : state) s.runtime->RunFrame(1 / 60.0f, {});
    // Both scenes are timed here, outside the benchmark loop, over equal frame counts, so the
    // ratio compares like with like.
    state.counters["ratio"] = TimeFrames(s, 2000) / TimeFrames(plain, 2000);
}
BENCHMARK(BM_Frame_100Active_Plus10000Inactive);

// About 2,000 glyphs in 40 labels.
std::unique_ptr<BenchScene> MakeTextScreen(std::vector<Text*>& labels) {
    EnsureFont();
    auto s = std::make_unique<BenchScene>(0, 0);
    // 54 non-space characters, in Latin and Cyrillic, give 2,160 over 40 labels.
    const std::string line = "The wind is insane, the birches bend to the ground. Ветер жуткий.";
    for (int i = 0; i < 40; ++i) {
        auto label = MakeUiObject("Label" + std::to_string(i));
        auto* rt = label->rectTransform();
        rt->SetAnchors({0, 1}, {1, 1});
        rt->SetPivot({0.5f, 1});
        rt->SetSizeDelta({-40, 46});
        // Rows are 47 apart for a height of 46, leaving a gap of 1. The last, i = 39, has its top
        // at -1853 and its bottom at -1899, inside the 1920 screen.
        rt->SetAnchoredPosition({0, -20.0f - 47.0f * static_cast<float>(i)});
        auto* text = label->AddComponent<Text>();
        text->SetFontSize(34);
        text->SetText(line);
        text->SetColor({0.1f, 0.1f, 0.15f, 1});
        // Moving the owning pointer below leaves the Text where it is, so these pointers hold
        // while the returned scene keeps its labels.
        labels.push_back(text);
        s->canvas->AddChild(std::move(label));
    }
    // The labels were added after the constructor's frame, so this one takes their first mesh
    // build out of the timings.
    s->runtime->RunFrame(1 / 60.0f, {});
    return s;
}

void BM_Frame_DrawScreenOfText(benchmark::State& state) {
    std::vector<Text*> labels;
    auto s = MakeTextScreen(labels);
    OffscreenTarget target;
    std::string error;
    if (!target.Create(1080, 1920, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The callback holds target by reference, so no frame may run once target is gone.
    s->runtime->SetDrawCallback([&target](Scene& scene) { target.Draw(scene, {1, 1, 1, 1}); });
    for (auto _ : state) s->runtime->RunFrame(1 / 60.0f, {});
    size_t glyphs = 0;
    // Each glyph is a quad of four vertices, so 8,000 vertices count as 2,000 glyphs.
    for (Text* t : labels) glyphs += static_cast<size_t>(t->Mesh().currentVertCount() / 4);
    state.counters["glyphs"] = static_cast<double>(glyphs);
    state.counters["drawCalls"] = target.renderer().stats().DrawCalls;
    state.counters["fastQuads"] = target.renderer().stats().FastQuads;
}
BENCHMARK(BM_Frame_DrawScreenOfText)->Unit(benchmark::kMillisecond);

void BM_Frame_TextNothingChanged(benchmark::State& state) {
    std::vector<Text*> labels;
    auto s = MakeTextScreen(labels);
    for (auto _ : state) s->runtime->RunFrame(1 / 60.0f, {});
    state.counters["meshesRebuilt"] = static_cast<double>(s->runtime->lastRebuildCount());
}
BENCHMARK(BM_Frame_TextNothingChanged);

void BM_Frame_TextOneLabelColourChanges(benchmark::State& state) {
    std::vector<Text*> labels;
    auto s = MakeTextScreen(labels);
    float shade = 0;
    for (auto _ : state) {
        // Climbs by 0.01 and returns to 0 once past 0.9, so each frame's colour differs from the
        // one before.
        shade = shade > 0.9f ? 0 : shade + 0.01f;
        labels[0]->SetColor({shade, 0.1f, 0.15f, 1});
        s->runtime->RunFrame(1 / 60.0f, {});
    }
    state.counters["meshesRebuilt"] = static_cast<double>(s->runtime->lastRebuildCount());
}
BENCHMARK(BM_Frame_TextOneLabelColourChanges);

} // namespace
