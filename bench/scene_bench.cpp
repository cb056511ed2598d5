// The scene's own costs where they grow with the number of objects:
//  - the frame step that removes K destroyed items (`Scene::FlushDestroyed`), as a rewind's
//    shrink does: a feed of K + 100 items, each with a behaviour and two children, loses its
//    last K in feed order. Counters: frameMs (the destroys asked and the flush), usPerItem, and
//    laterFrameMaxMs (the slowest of the frames after it that free the removed objects), beside
//    buildMs (making the same feed, which is O(K) with the same memory to touch). Removing K
//    items should cost O(K): at most what building them cost at every K, and K=30,000 under 20 ms.
//    And the newest 100 items of a feed of 1,000, 10,000 and 50,000 removed: the same cost once
//    the feed is beyond the caches (10,000 and 50,000).
//  - transform reads on deep trees: the screen position of each of 1,000 leaves under a chain
//    of D ancestors, read once each with nothing changed (Steady) and after the chain's top
//    moved (Moved). Cached transforms make a read cost the same at any depth: the counter
//    nsPerRead at depth 32 beside depth 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

class ItemBehaviour final : public ComponentBase<ItemBehaviour, Behaviour> {
public:
    static constexpr const char* StaticTypeName() { return "ItemBehaviour"; }
    void OnDestroy() override { ++destroyed; }
    static inline int destroyed = 0;
};

std::unique_ptr<GameObject> MakeUiObject(const std::string& name) {
    auto o = std::make_unique<GameObject>(name);
    o->AddComponent<RectTransform>();
    return o;
}

std::unique_ptr<GameObject> MakeItem(int index) {
    auto item = MakeUiObject("Item" + std::to_string(index));
    item->AddComponent<ItemBehaviour>();
    item->rectTransform()->SetAnchoredPosition({0, -60.0f * static_cast<float>(index)});
    item->AddChild(MakeUiObject("Background"));
    item->AddChild(MakeUiObject("Text"));
    return item;
}

void BM_DestroyItems(benchmark::State& state) {
    const int removed = static_cast<int>(state.range(0));
    const int kept = 100;
    double totalSeconds = 0, slowestAfter = 0, buildSeconds = 0;
    for (auto _ : state) {
        Scene scene;
        GameObject* canvas = scene.AddRoot(MakeUiObject("Canvas"));
        GameObject* content = canvas->AddChild(MakeUiObject("Content"));
        auto buildStart = Clock::now();
        for (int i = 0; i < kept + removed; ++i) content->AddChild(MakeItem(i));
        buildSeconds += std::chrono::duration<double>(Clock::now() - buildStart).count();
        // The items have lived through frames, as a feed's have.
        scene.BeginFrame();
        scene.RunStartAndUpdate();
        scene.BeginFrame();
        auto start = Clock::now();
        for (int i = kept; i < kept + removed; ++i) scene.Destroy(content->child(static_cast<size_t>(i)));
        scene.FlushDestroyed();
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        totalSeconds += seconds;
        if (content->childCount() != static_cast<size_t>(kept)) state.SkipWithError("the items were not removed");
        // The frames after it free what was removed, a bounded part in each.
        while (scene.AwaitingRelease() > 0) {
            auto frameStart = Clock::now();
            scene.FlushDestroyed();
            slowestAfter = std::max(slowestAfter, std::chrono::duration<double>(Clock::now() - frameStart).count());
        }
    }
    double perFrame = totalSeconds / static_cast<double>(state.iterations());
    state.counters["frameMs"] = perFrame * 1e3;
    state.counters["usPerItem"] = perFrame * 1e6 / removed;
    state.counters["laterFrameMaxMs"] = slowestAfter * 1e3;
    state.counters["buildMs"] = buildSeconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DestroyItems)->Arg(1'000)->Arg(3'000)->Arg(10'000)->Arg(30'000)->Iterations(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The newest 100 items of a feed of N removed: the cost should not depend on N.
void BM_DestroyNewestOfFeed(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    const int removed = 100;
    double totalSeconds = 0;
    for (auto _ : state) {
        Scene scene;
        GameObject* canvas = scene.AddRoot(MakeUiObject("Canvas"));
        GameObject* content = canvas->AddChild(MakeUiObject("Content"));
        for (int i = 0; i < length; ++i) content->AddChild(MakeItem(i));
        scene.BeginFrame();
        scene.RunStartAndUpdate();
        scene.BeginFrame();
        auto start = Clock::now();
        for (int i = length - removed; i < length; ++i) scene.Destroy(content->child(static_cast<size_t>(i)));
        scene.FlushDestroyed();
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        totalSeconds += seconds;
    }
    state.counters["frameMs"] = totalSeconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DestroyNewestOfFeed)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

struct DeepTree {
    Scene scene;
    GameObject* top = nullptr;
    std::vector<RectTransform*> leaves;
};

void BuildDeepTree(DeepTree& tree, int depth, int leafCount) {
    GameObject* parent = tree.scene.AddRoot(MakeUiObject("Canvas"));
    parent->rectTransform()->SetSizeDelta({720, 1280});
    tree.top = parent;
    for (int d = 0; d < depth; ++d) {
        GameObject* next = parent->AddChild(MakeUiObject("Level" + std::to_string(d)));
        next->rectTransform()->SetAnchors({0, 0}, {1, 1});
        next->rectTransform()->SetSizeDelta({-2, -2});
        next->rectTransform()->SetAnchoredPosition({0.5f, -1.25f});
        parent = next;
    }
    for (int i = 0; i < leafCount; ++i) {
        GameObject* leaf = parent->AddChild(MakeUiObject("Leaf"));
        leaf->rectTransform()->SetAnchors({0, 1}, {1, 1});
        leaf->rectTransform()->SetAnchoredPosition({0, -12.5f * static_cast<float>(i)});
        tree.leaves.push_back(leaf->rectTransform());
    }
}

void ReadLeaves(benchmark::State& state, bool moveTop) {
    const int depth = static_cast<int>(state.range(0));
    const int leafCount = 1'000;
    DeepTree tree;
    BuildDeepTree(tree, depth, leafCount);
    float shift = 0;
    double seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (moveTop) tree.top->rectTransform()->SetAnchoredPosition({0, shift += 1});
        float sum = 0;
        for (RectTransform* leaf : tree.leaves) sum += leaf->screenPosition().y;
        benchmark::DoNotOptimize(sum);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["nsPerRead"] = seconds * 1e9 / (static_cast<double>(state.iterations()) * leafCount);
}

void BM_TransformReads_Steady(benchmark::State& state) { ReadLeaves(state, false); }
void BM_TransformReads_Moved(benchmark::State& state) { ReadLeaves(state, true); }
BENCHMARK(BM_TransformReads_Steady)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransformReads_Moved)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace
