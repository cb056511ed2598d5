#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Scene.h"
#include "engine/platform/Runtime.h"

namespace {
using ::testing::ElementsAre;
using test::Recorder;

// A { B { D }, C }
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto a = test::Recorded("a", log);
        auto b = test::Recorded("b", log);
        b->AddChild(test::Recorded("d", log));
        a->AddChild(std::move(b));
        a->AddChild(test::Recorded("c", log));
        root = scene.AddRoot(std::move(a));
    }
    test::Log Frame() {
        log.clear();
        runtime.RunFrame(1.0f / 60, {});
        return log;
    }
    Recorder* RecorderOf(const char* path) { return scene.FindPath(path)->GetComponent<Recorder>(); }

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

TEST_F(LifecycleTest, ObjectMadeDuringAFrameStartsAndUpdatesInTheNextFrame) {
    Frame();
    RecorderOf("a/b")->onUpdate = [&] {
        root->AddChild(test::Recorded("e", log));
        RecorderOf("a/b")->onUpdate = nullptr;
    };
    EXPECT_THAT(Frame(), ElementsAre("a.Update", "b.Update", "e.Awake", "e.OnEnable", "d.Update", "c.Update"));
    EXPECT_THAT(Frame(), ElementsAre("e.Start", "a.Update", "b.Update", "d.Update", "c.Update", "e.Update"));
}

TEST_F(LifecycleTest, ObjectDestroyedDuringAWalkIsNotUpdatedAgainAndEndsAtTheEndOfTheFrame) {
    Frame();
    RecorderOf("a/b")->onUpdate = [&] { engine::Destroy(scene.FindPath("a/c")); };
    EXPECT_THAT(Frame(), ElementsAre("a.Update", "b.Update", "d.Update", "c.OnDisable", "c.OnDestroy"));
    EXPECT_EQ(scene.FindPath("a/c"), nullptr);
    RecorderOf("a/b")->onUpdate = nullptr;
    EXPECT_THAT(Frame(), ElementsAre("a.Update", "b.Update", "d.Update"));
}

TEST_F(LifecycleTest, DestroyingAParentEndsItsWholeSubtreeOnce) {
    Frame();
    engine::Destroy(scene.FindPath("a/b"));
    engine::Destroy(scene.FindPath("a/b/d"));
    EXPECT_THAT(Frame(), ElementsAre("a.Update", "c.Update", "b.OnDisable", "d.OnDisable", "b.OnDestroy", "d.OnDestroy"));
}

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

} // namespace
