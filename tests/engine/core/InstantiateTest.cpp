/*
 * Copies a small object tree with Scene::Instantiate and checks where the copy's references,
 * events and wake-up calls end up. The template's component refers to an object inside the tree, a
 * component inside it and an object outside it, so each kind of link can be followed after
 * copying. A shared log records wake-up calls in order, which shows when a copy becomes active.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"

namespace {
using engine::GameObject;

class Linker final : public engine::ComponentBase<Linker> {
public:
    static constexpr const char* StaticTypeName() { return "Linker"; }
    engine::Ref<GameObject> inside;
    engine::Ref<GameObject> outside;
    engine::Ref<engine::Image> picture;
    engine::Event onFire;
    int fired = 0;
    // The names given here matter: the event binding in the fixture finds its method by the
    // component type "Linker" and the name "Fire".
    void Describe(engine::FieldVisitor& v) override {
        v.Reference("inside", inside);
        v.Reference("outside", outside);
        v.Reference("picture", picture);
        v.EventField("onFire", onFire);
        v.Method("Fire", [this] { ++fired; });
    }
};

// Template { Linker -> (inside: Template/Part, outside: Elsewhere, picture: Part's Image), Part { Image, Linker } }
class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override {
        elsewhere = scene.CreateRoot("Elsewhere");
        auto templ = std::make_unique<GameObject>("Template");
        // Switched off before anything is added, so that entering the scene later wakes nothing
        // and the log stays empty.
        templ->SetActive(false);
        auto* linker = templ->AddComponent<Linker>();
        auto part = test::Recorded("part", log);
        part->AddComponent<engine::Image>();
        part->AddComponent<Linker>();
        part->SetActive(false);
        // The parent takes ownership, so the returned pointer is what the links below must use;
        // `part` is empty after the move.
        GameObject* partObject = templ->AddChild(std::move(part));
        linker->inside.Set(partObject);
        linker->outside.Set(elsewhere);
        linker->picture.Set(partObject->GetComponent<engine::Image>());
        linker->onFire.Bindings.push_back({partObject, "Linker", "Fire"});
        original = scene.AddRoot(std::move(templ));
        // Gives the part an active flag of its own under an inactive parent, so the copy can be
        // checked for keeping the two apart.
        original->Find("part")->SetActive(true); // still inactive in the hierarchy
    }

    test::Log log;
    engine::Scene scene;
    GameObject* elsewhere = nullptr;
    GameObject* original = nullptr;
};

TEST_F(InstantiateTest, ReferencesInsideTheCopyPointIntoItAndOutsideOnesStay) {
    GameObject* copy = scene.Instantiate(*original, elsewhere);
    auto* linker = copy->GetComponent<Linker>();
    GameObject* copiedPart = copy->Find("part");
    ASSERT_NE(copiedPart, nullptr);
    EXPECT_NE(copiedPart, original->Find("part"));
    EXPECT_EQ(linker->inside.Get(), copiedPart);
    EXPECT_EQ(linker->picture.Get(), copiedPart->GetComponent<engine::Image>());
    EXPECT_EQ(linker->outside.Get(), elsewhere);
    EXPECT_EQ(linker->onFire.Bindings[0].Target.Get(), copiedPart);

    // The binding was redirected along with the references, so firing the copy's event counts on
    // the copied part and leaves the original at 0.
    linker->onFire.Invoke();
    EXPECT_EQ(copiedPart->GetComponent<Linker>()->fired, 1);
    EXPECT_EQ(original->Find("part")->GetComponent<Linker>()->fired, 0);
    EXPECT_EQ(original->GetComponent<Linker>()->inside.Get(), original->Find("part"));
}

TEST_F(InstantiateTest, CopyKeepsActiveFlagsAndWakesBeforeReturningWhenActive) {
    GameObject* inactiveCopy = scene.Instantiate(*original, elsewhere);
    EXPECT_FALSE(inactiveCopy->activeSelf());
    EXPECT_TRUE(log.empty());
    // Activating the copied root is enough to wake the part, because the part's own flag was
    // copied as active.
    inactiveCopy->SetActive(true);
    EXPECT_EQ(log, (test::Log{"part.Awake", "part.OnEnable"}));

    log.clear();
    // Copied directly under an active parent, the part is active at once, so both calls must be
    // logged before Instantiate returns.
    scene.Instantiate(*original->Find("part"), elsewhere);
    EXPECT_EQ(log, (test::Log{"part.Awake", "part.OnEnable"}));
}

TEST_F(InstantiateTest, ReferenceToADestroyedObjectReadsAsNull) {
    GameObject* copy = scene.Instantiate(*original, elsewhere);
    auto* linker = copy->GetComponent<Linker>();
    scene.Destroy(copy->Find("part"));
    // Destruction is completed by the flush, after which the references to the part and to its
    // image both read as null.
    scene.FlushDestroyed();
    EXPECT_EQ(linker->inside.Get(), nullptr);
    EXPECT_EQ(linker->picture.Get(), nullptr);
}

} // namespace
