/*
 * Checks the order in which a scene calls its behaviours' lifecycle methods, and when destroyed
 * objects leave the tree and are freed. Tests start from one small tree whose Recorders write to a
 * shared log, change it between frames or from inside a callback, and compare the log with an
 * exact sequence. Removal in bulk is checked by sibling order and by counting live components, and
 * the parametrised tests change the tree in mid-Update and look at the LateUpdate walk that
 * follows.
 */
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/platform/Runtime.h"

namespace {
using ::testing::ElementsAre;
using test::Recorder;

// A { B { D }, C }
class LifecycleTest : public ::testing::Test {
protected:
    // The tree is put together before it joins the scene, so nothing is logged until AddRoot,
    // which wakes all four objects.
    void SetUp() override {
        auto a = test::Recorded("a", log);
        auto b = test::Recorded("b", log);
        b->AddChild(test::Recorded("d", log));
        a->AddChild(std::move(b));
        a->AddChild(test::Recorded("c", log));
        root = scene.AddRoot(std::move(a));
    }
    // Clears the log first, so the result holds the calls of this one frame and nothing logged
    // between frames.
    test::Log Frame() {
        log.clear();
        runtime.RunFrame(1.0f / 60, {});
        return log;
    }
    Recorder* RecorderOf(const char* path) { return scene.FindPath(path)->GetComponent<Recorder>(); }

    // Declared before the scene because each Recorder keeps a pointer to it: members are destroyed
    // in reverse order, so the log outlives its writers.
    test::Log log;
    engine::Scene scene;
    engine::Runtime runtime{scene};
    engine::GameObject* root = nullptr;
};

TEST_F(LifecycleTest, AwakeAndOnEnableAtCreationThenStartBeforeTheFirstUpdateDepthFirst) {
    EXPECT_THAT(log, ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "d.Awake", "d.OnEnable", "c.Awake",
                                 "c.OnEnable"));
    EXPECT_THAT(Frame(), ElementsAre("a.Start", "b.Start", "d.Start", "c.Start", "a.Update", "b.Update", "d.Update",
                                     "c.Update"));
    EXPECT_THAT(Frame(), ElementsAre("a.Update", "b.Update", "d.Update", "c.Update"));
}

// The walk in progress does not take in `e`: it wakes at once, between b.Update and d.Update, but
// its Start and first Update wait for the next frame.
TEST_F(LifecycleTest, ObjectMadeDuringAFrameStartsAndUpdatesInTheNextFrame) {
    Frame();
    RecorderOf("a/b")->onUpdate = [&] {
        root->AddChild(test::Recorded("e", log));
        RecorderOf("a/b")->onUpdate = nullptr;
    };
    EXPECT_THAT(Frame(), ElementsAre("a.Update", "b.Update", "e.Awake", "e.OnEnable", "d.Update", "c.Update"));
    EXPECT_THAT(Frame(), ElementsAre("e.Start", "a.Update", "b.Update", "d.Update", "c.Update", "e.Update"));
}

// `c` comes after `b` in the walk, so its Update is still due when Destroy is asked: it is
// skipped, and OnDisable and OnDestroy follow the updates.
TEST_F(LifecycleTest, ObjectDestroyedDuringAWalkIsNotUpdatedAgainAndEndsAtTheEndOfTheFrame) {
    Frame();
    RecorderOf("a/b")->onUpdate = [&] { engine::Destroy(scene.FindPath("a/c")); };
    EXPECT_THAT(Frame(), ElementsAre("a.Update", "b.Update", "d.Update", "c.OnDisable", "c.OnDestroy"));
    EXPECT_EQ(scene.FindPath("a/c"), nullptr);
    // Left in place, the action would run again and pass Destroy the null that FindPath now gives.
    RecorderOf("a/b")->onUpdate = nullptr;
    EXPECT_THAT(Frame(), ElementsAre("a.Update", "b.Update", "d.Update"));
}

// `d` is asked for twice, by itself and as part of `b`, yet ends once. The whole subtree is
// disabled before any of it gets OnDestroy.
TEST_F(LifecycleTest, DestroyingAParentEndsItsWholeSubtreeOnce) {
    Frame();
    engine::Destroy(scene.FindPath("a/b"));
    engine::Destroy(scene.FindPath("a/b/d"));
    EXPECT_THAT(Frame(), ElementsAre("a.Update", "c.Update", "b.OnDisable", "d.OnDisable", "b.OnDestroy", "d.OnDestroy"));
}

// SetActive makes its calls at once, not in the next frame, so the log is read directly after each
// switch.
TEST_F(LifecycleTest, SetActiveCascadesWithoutASecondAwake) {
    Frame();
    log.clear();
    scene.FindPath("a/b")->SetActive(false);
    EXPECT_THAT(log, ElementsAre("b.OnDisable", "d.OnDisable"));
    EXPECT_THAT(Frame(), ElementsAre("a.Update", "c.Update"));
    log.clear();
    scene.FindPath("a/b")->SetActive(true);
    EXPECT_THAT(log, ElementsAre("b.OnEnable", "d.OnEnable"));
}

// Switching `b` back on reaches neither `d` nor `f`, as both are switched off themselves. `f` has
// never been active in the hierarchy, so its Awake is still owed and comes with its own
// SetActive(true).
TEST_F(LifecycleTest, ChildInactiveUnderItsParentIsNotWokenUntilItIsActiveInTheHierarchy) {
    scene.FindPath("a/b/d")->SetActive(false);
    scene.FindPath("a/b")->SetActive(false);
    log.clear();
    auto f = test::Recorded("f", log);
    f->SetActive(false);
    engine::GameObject* fObject = scene.FindPath("a/b")->AddChild(std::move(f));
    scene.FindPath("a/b")->SetActive(true);
    EXPECT_THAT(log, ElementsAre("b.OnEnable"));
    fObject->SetActive(true);
    EXPECT_THAT(log, ElementsAre("b.OnEnable", "f.Awake", "f.OnEnable"));
}

TEST_F(LifecycleTest, DestroyedObjectsEndInTheOrderAskedAndReadAsNullToTheOnesAfter) {
    Frame();
    engine::Ref<engine::GameObject> c = scene.FindPath("a/c");
    engine::Ref<engine::GameObject> d = scene.FindPath("a/b/d");
    bool cSeenByB = true, dSeenByC = false;
    RecorderOf("a/c")->onDestroy = [&] { dSeenByC = static_cast<bool>(d); };
    RecorderOf("a/b")->onDestroy = [&] { cSeenByB = static_cast<bool>(c); };
    // `d` is asked before its parent, so it ends on its own first and is absent from the calls for
    // b's subtree.
    engine::Destroy(scene.FindPath("a/b/d"));
    engine::Destroy(scene.FindPath("a/c"));
    engine::Destroy(scene.FindPath("a/b"));
    EXPECT_THAT(Frame(), ElementsAre("a.Update", "d.OnDisable", "d.OnDestroy", "c.OnDisable", "c.OnDestroy",
                                     "b.OnDisable", "b.OnDestroy"));
    EXPECT_FALSE(dSeenByC);
    EXPECT_FALSE(cSeenByB);
    EXPECT_EQ(root->childCount(), 0u);
    EXPECT_THAT(Frame(), ElementsAre("a.Update"));
}

// The request comes while the end-of-frame pass is running, so that pass must also take up
// requests added on the way.
TEST_F(LifecycleTest, DestructionAskedInOnDestroyIsDoneInTheSamePass) {
    Frame();
    RecorderOf("a/c")->onDestroy = [&] { engine::Destroy(scene.FindPath("a/b")); };
    engine::Destroy(scene.FindPath("a/c"));
    EXPECT_THAT(Frame(), ElementsAre("a.Update", "b.Update", "d.Update", "c.OnDisable", "c.OnDestroy", "b.OnDisable",
                                     "d.OnDisable", "b.OnDestroy", "d.OnDestroy"));
    EXPECT_EQ(root->childCount(), 0u);
}

TEST_F(LifecycleTest, SiblingsDestroyedAnywhereInALongListLeaveTheOthersInOrder) {
    struct Case {
        const char* name;
        std::function<bool(int)> destroyed;
    };
    const Case cases[] = {
        {"every third", [](int n) { return n % 3 == 0; }},
        {"the newest 50", [](int n) { return n >= 150; }},
        {"the oldest 50", [](int n) { return n < 50; }},
        {"one in the middle and the last", [](int n) { return n == 99 || n == 199; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* list = root->AddChild(std::make_unique<engine::GameObject>("list"));
        for (int i = 0; i < 200; ++i) list->AddChild(std::make_unique<engine::GameObject>(std::to_string(i)));
        std::vector<std::string> left;
        for (int i = 199; i >= 0; --i) // asked newest first, as a rewind might
            if (c.destroyed(i)) scene.Destroy(list->child(static_cast<size_t>(i)));
        // Each child is named after its first index, so for "every third" the names left are 1, 2,
        // 4, 5 and on to 199, 133 in all.
        for (int i = 0; i < 200; ++i)
            if (!c.destroyed(i)) left.push_back(std::to_string(i));
        Frame();
        std::vector<std::string> names;
        for (const auto& child : list->Children()) names.push_back(child->name());
        EXPECT_EQ(names, left);
        scene.Destroy(list);
        Frame();
    }
}

// Counts its instances, to tell when objects are freed.
class Counted final : public engine::ComponentBase<Counted, engine::Behaviour> {
public:
    static constexpr const char* StaticTypeName() { return "Counted"; }
    Counted() { ++alive; }
    // Copies are counted here because the destructor counts down for them too; a defaulted copy
    // constructor would leave `alive` too low.
    Counted(const Counted& other) : ComponentBase(other) { ++alive; }
    ~Counted() override { --alive; }
    static inline int alive = 0;
};

TEST_F(LifecycleTest, ALargeRemovalIsFreedOverTheNextFramesAndIsUnreachableAtOnce) {
    engine::GameObject* list = root->AddChild(std::make_unique<engine::GameObject>("list"));
    // Ten more than one frame may free: the second frame below frees MaxReleasedPerFrame and
    // leaves 10, the third frees those.
    const size_t count = engine::Scene::MaxReleasedPerFrame + 10;
    for (size_t i = 0; i < count; ++i) list->AddChild(std::make_unique<engine::GameObject>("item"))->AddComponent<Counted>();
    engine::Ref<engine::GameObject> first = list->child(0);
    // Counting upwards works because children keep their places until the end of the frame; if
    // Destroy removed them at once, the indices would shift.
    for (size_t i = 0; i < count; ++i) scene.Destroy(list->child(i));
    Frame();
    EXPECT_FALSE(first) << "out of reach at the end of the frame it was destroyed in";
    EXPECT_EQ(list->childCount(), 0u);
    EXPECT_EQ(scene.AwaitingRelease(), count);
    Frame();
    EXPECT_EQ(Counted::alive, 10);
    Frame();
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(scene.AwaitingRelease(), 0u);
}

// The walks keep their list of behaviours from frame to frame while the tree is unchanged; every
// change that could alter the list shows in the walks that follow it, as if each walk gathered
// its own.
struct WalkChangeCase {
    const char* name;
    std::function<void(engine::Scene&)> change;
    test::Log lateUpdatesAfter;
};

class WalkListTest : public LifecycleTest, public ::testing::WithParamInterface<WalkChangeCase> {};

TEST_P(WalkListTest, AChangeMadeInUpdateShowsInTheLateUpdatesOfTheSameFrame) {
    Frame(); // every one has started
    // The next frame runs with `c` switched off, so a list kept from it lacks `c`; the case that
    // switches `c` on fails if that list is used again.
    RecorderOf("a/c")->SetEnabled(false);
    Frame();
    for (const char* path : {"a", "a/b", "a/b/d"}) RecorderOf(path)->recordLateUpdate = true;
    RecorderOf("a/c")->recordLateUpdate = true;
    RecorderOf("a")->onUpdate = [&] {
        GetParam().change(scene);
        RecorderOf("a")->onUpdate = nullptr;
    };
    test::Log frame = Frame();
    test::Log late;
    for (const std::string& entry : frame)
        if (entry.ends_with(".LateUpdate")) late.push_back(entry);
    EXPECT_EQ(late, GetParam().lateUpdatesAfter);
}

// `c` is missing from the expected calls except where the case enables it. A destroyed object
// drops out of LateUpdate at once, before its OnDestroy.
const WalkChangeCase walkChangeCases[] = {
    {"Nothing", [](engine::Scene&) {}, {"a.LateUpdate", "b.LateUpdate", "d.LateUpdate"}},
    {"SubtreeSwitchedOff", [](engine::Scene& s) { s.FindPath("a/b")->SetActive(false); }, {"a.LateUpdate"}},
    {"BehaviourSwitchedOn", [](engine::Scene& s) { s.FindPath("a/c")->GetComponent<Recorder>()->SetEnabled(true); },
     {"a.LateUpdate", "b.LateUpdate", "d.LateUpdate", "c.LateUpdate"}},
    {"ChildMovedFirst", [](engine::Scene& s) { s.FindPath("a/b/d")->SetParent(s.FindPath("a"), 0); },
     {"a.LateUpdate", "d.LateUpdate", "b.LateUpdate"}},
    {"ObjectDestroyed", [](engine::Scene& s) { s.Destroy(s.FindPath("a/b/d")); }, {"a.LateUpdate", "b.LateUpdate"}},
};

INSTANTIATE_TEST_SUITE_P(Changes, WalkListTest, ::testing::ValuesIn(walkChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
