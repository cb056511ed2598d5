/*
 * Loads scenes from JSON text or fixture files into a fresh engine::Scene and checks the resulting
 * object tree by path. The fixture class registers the test components once, loads through Load or
 * LoadFixture, and finds objects with At and ProbeAt. The Probe component holds settings,
 * references and counters for awakes and pings, so a test can read back what loading did. The last
 * two tests do without the fixture and register the engine components themselves: one runs frames
 * on the demo scene, the other creates components by type name.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "Probe.h"
#include "engine/core/Scene.h"
#include "engine/platform/Runtime.h"
#include "engine/scene/ObjectTreeDump.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace {
using engine::GameObject;
using test::Probe;

class SceneLoaderTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the component types are known by the time
    // a test loads a scene that names them.
    static void SetUpTestSuite() { test::RegisterTestComponents(); }

    void Load(const std::string& json) {
        // LoadScene reports failure through an optional message, which becomes the text of the
        // test failure. "test.json" only names the source, as the text comes from memory.
        auto error = engine::LoadScene(scene, json, "test.json");
        ASSERT_FALSE(error.has_value()) << *error;
    }
    void LoadFixture(const std::string& name) {
        // RELAY_FIXTURES must be set in the environment: getenv returns null for an unset
        // variable, and a std::string cannot be built from null.
        auto error = engine::LoadSceneFile(scene, std::string(std::getenv("RELAY_FIXTURES")) + "/scenes/" + name);
        ASSERT_FALSE(error.has_value()) << *error;
    }
    GameObject* At(const char* path) {
        GameObject* o = scene.FindPath(path);
        // Records a missing object as a failure together with its path, so the log shows which
        // lookup went wrong.
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    Probe* ProbeAt(const char* path) { return At(path)->GetComponent<Probe>(); }

    engine::Scene scene;
};

TEST_F(SceneLoaderTest, ReadsEveryValueKind) {
    // The values are picked to show conversions: position3 gets two numbers and its z becomes 0,
    // the last two hex digits of tint are alpha (0x80 is 128, so 128/255), and the gradient times
    // lie outside 0 to 1.
    Load(R"({"objects": [{"name": "A", "components": [{"type": "Probe",
        "flag": true, "count": -3, "weight": 2.5, "label": "Привет", "size2": [1, 2], "position3": [4, 5],
        "border4": [1, 2, 3, 4], "tint": "#FF000080",
        "gradient": {"colorKeys": [{"color": [0, 0, 1], "time": -0.5}], "alphaKeys": [{"alpha": 0.25, "time": 2}]}}]}]})");
    Probe* p = ProbeAt("A");
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -3);
    EXPECT_FLOAT_EQ(p->weight, 2.5f);
    EXPECT_EQ(p->label, "Привет");
    EXPECT_EQ(p->size2, engine::Vector2(1, 2));
    EXPECT_EQ(p->position3, engine::Vector3(4, 5, 0));
    EXPECT_EQ(p->border4, engine::Vector4(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(p->tint.r, 1);
    EXPECT_FLOAT_EQ(p->tint.a, 128.0f / 255.0f);
    ASSERT_EQ(p->gradient.colorKeys.size(), 1u);
    EXPECT_FLOAT_EQ(p->gradient.colorKeys[0].time, -0.5f); // kept as written
    EXPECT_FLOAT_EQ(p->gradient.alphaKeys[0].time, 2.0f);
}

TEST_F(SceneLoaderTest, EveryObjectStartsWithARectTransformThatListedSettingsReach) {
    Load(R"({"objects": [{"name": "A", "children": [
        {"name": "B", "components": [{"type": "Image"}, {"type": "RectTransform", "sizeDelta": [30, 40]}]}]}]})");
    // A lists no components and B lists Image before RectTransform, yet in both the RectTransform
    // must come first.
    for (const char* path : {"A", "A/B"}) {
        GameObject* o = At(path);
        ASSERT_NE(o->rectTransform(), nullptr);
        EXPECT_EQ(o->Components().front().get(), o->rectTransform());
    }
    EXPECT_EQ(At("A/B")->rectTransform()->sizeDelta(), engine::Vector2(30, 40));
    // Two and not three: the listed RectTransform entry sets up the one the object already has
    // instead of adding another.
    EXPECT_EQ(At("A/B")->Components().size(), 2u);
}

TEST_F(SceneLoaderTest, ReferencesMayPointForwardAndAllRootsExistBeforeAwake) {
    // A names B/C in three ways before B appears in the text: as an object, as the Image on that
    // object, and as the target of an event binding. They can only be resolved once the later
    // objects exist.
    Load(R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "target": "B/C", "image": "B/C",
            "onPing": [{"target": "B/C", "component": "Probe", "method": "Ping"}]}]},
        {"name": "B", "active": false, "children": [{"name": "C", "components": [{"type": "Image"}, {"type": "Probe"}]}]}]})");
    Probe* a = ProbeAt("A");
    EXPECT_EQ(a->target.Get(), At("B/C"));
    EXPECT_EQ(a->image.Get(), At("B/C")->GetComponent<engine::Image>());
    EXPECT_EQ(a->awakes, 1);
    EXPECT_EQ(ProbeAt("B/C")->awakes, 0); // inactive until activated
    // The binding still calls Ping on a probe that has not been awakened, because its parent B is
    // inactive.
    a->onPing.Invoke();
    EXPECT_EQ(ProbeAt("B/C")->pings, 1);
}

TEST_F(SceneLoaderTest, TemplateCopiesPointIntoThemselvesAndKeepOutsideReferences) {
    LoadFixture("templates.json");
    GameObject* first = At("Canvas/First");
    Probe* p = first->GetComponent<Probe>();
    // A reference to something inside the template must lead to the matching object in the copy,
    // while one to an object outside it, such as Canvas, stays as it was.
    EXPECT_EQ(p->target.Get(), At("Canvas/First/Label"));
    EXPECT_EQ(p->image.Get(), first->GetComponent<engine::Image>());
    EXPECT_EQ(p->other.Get(), At("Canvas"));
    ASSERT_EQ(p->onPing.Bindings.size(), 1u);
    EXPECT_EQ(p->onPing.Bindings[0].Target.Get(), At("Canvas/First/Label"));

    // The original is untouched by the copy's own settings.
    Probe* row = ProbeAt("Templates/Row");
    EXPECT_EQ(row->target.Get(), At("Templates/Row/Label"));
    // Still opaque red, although the copy sets its own image to half-transparent green.
    EXPECT_EQ(At("Templates/Row")->GetComponent<engine::Image>()->color(), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(ProbeAt("Canvas")->target.Get(), At("Canvas/Later"));
}

TEST_F(SceneLoaderTest, TemplateCopyMergesSettingsAddsComponentsAndChildren) {
    LoadFixture("templates.json");
    GameObject* first = At("Canvas/First");
    EXPECT_FALSE(first->activeSelf());
    // The copy's own color replaces the template's, while the label still reads "row".
    EXPECT_EQ(first->GetComponent<engine::Image>()->color(), engine::Color(0, 1, 0, 128.0f / 255.0f));
    EXPECT_EQ(first->GetComponent<Probe>()->label, "row");
    ASSERT_NE(first->GetComponent<engine::CanvasGroup>(), nullptr);
    ASSERT_EQ(first->childCount(), 2u);
    // The template's child comes first and the child added by the copy follows it.
    EXPECT_EQ(first->child(0)->name(), "Label");
    EXPECT_EQ(first->child(1)->name(), "Extra");
}

TEST_F(SceneLoaderTest, CopyOfACopyAndNestedTemplatesRemapThroughEveryLevel) {
    LoadFixture("templates.json");
    Probe* second = ProbeAt("Canvas/Second");
    EXPECT_EQ(second->target.Get(), nullptr); // set to null in the copy
    EXPECT_EQ(second->image.Get(), At("Canvas/Second")->GetComponent<engine::Image>());
    EXPECT_EQ(second->onPing.Bindings[0].Target.Get(), At("Canvas/Second/Label"));
    // Extra is the child that First adds to the row, so finding it here shows that a copy of a
    // copy takes over additions too.
    EXPECT_NE(At("Canvas/Second/Extra"), nullptr);

    // Inner sits inside another template copy, so its reference has to follow two levels of
    // copying. The Pair template must keep pointing at its own label.
    Probe* inner = ProbeAt("Canvas/Nested/Inner");
    EXPECT_EQ(inner->target.Get(), At("Canvas/Nested/Inner/Label"));
    EXPECT_EQ(ProbeAt("Templates/Pair/Inner")->target.Get(), At("Templates/Pair/Inner/Label"));
}

TEST_F(SceneLoaderTest, InstantiatingALoadedTemplateRemapsIntoTheNewCopy) {
    LoadFixture("templates.json");
    // Copies at run time from a loaded object instead of from JSON, and must follow the same rules
    // for inside and outside references.
    GameObject* copy = scene.Instantiate(*At("Templates/Row"), At("Canvas"));
    Probe* p = copy->GetComponent<Probe>();
    // Already awake when Instantiate returns, with no frame run in between.
    EXPECT_EQ(p->awakes, 1);
    EXPECT_EQ(p->target.Get(), copy->Find("Label"));
    EXPECT_EQ(p->other.Get(), At("Canvas"));
    p->onPing.Invoke();
    // The ping must land on the new copy's label only, so the template's label is checked for zero
    // as well.
    EXPECT_EQ(copy->Find("Label")->GetComponent<Probe>()->pings, 1);
    EXPECT_EQ(ProbeAt("Templates/Row/Label")->pings, 0);
}

TEST(DemoScene, LoadsWithTheEngineComponents) {
    engine::RegisterEngineComponents();
    engine::Scene scene;
    // Like the fixtures, this needs its environment variable, RELAY_ASSETS, to be set.
    auto error = engine::LoadSceneFile(scene, std::string(std::getenv("RELAY_ASSETS")) + "/scene/demo.json");
    ASSERT_FALSE(error.has_value()) << *error;
    GameObject* content = scene.FindPath("Canvas/ScrollView/Viewport/Content");
    ASSERT_NE(content, nullptr);
    // A lower bound, so the demo list can grow without breaking the test.
    EXPECT_GE(content->childCount(), 20u);
    EXPECT_NE(scene.FindPath("Canvas")->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_FALSE(scene.FindPath("Templates")->activeSelf());

    engine::Runtime runtime(scene);
    runtime.SetScreenSize(540, 960);
    // Runs three frames of 1/60 s at 540 by 960 before the tree is dumped.
    for (int i = 0; i < 3; ++i) runtime.RunFrame(1.0f / 60, {});
    EXPECT_THAT(engine::DumpObjectTree(scene), ::testing::HasSubstr("Привет! Это демонстрационная сцена."));
}

} // namespace

namespace {

TEST(ComponentRegistryTest, KnowsEveryEngineTypeAndMakesItByName) {
    // Registered here as well, so the test does not depend on another one having run first.
    engine::RegisterEngineComponents();
    auto& registry = engine::ComponentRegistry::Instance();
    for (const char* type : {"RectTransform", "Canvas", "CanvasGroup", "Image", "Text", "Button", "ScrollRect",
                             "RectMask", "EventTrigger", "AudioSource"}) {
        ASSERT_TRUE(registry.Contains(type)) << type;
        auto component = registry.Create(type);
        ASSERT_NE(component, nullptr) << type;
        // The name a component reports must be the name it was created by.
        EXPECT_STREQ(component->TypeName(), type);
    }
    EXPECT_FALSE(registry.Contains("Nope"));
    // An unknown name gives null, not an exception or a default component.
    EXPECT_EQ(registry.Create("Nope"), nullptr);
}

} // namespace
