#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneLoader.h"

namespace {
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct FaultCase {
    const char* name;
    const char* json;
    const char* pointer; // the located part of the message
    const char* fault;
};

// Each file would be accepted without its one fault.
const FaultCase faultCases[] = {
    {"SyntaxErrorHasLineAndColumn", "{\"objects\": [\n  {\"name\": \"A\",}\n]}", "scene.json:2:", "JSON syntax error"},
    {"NumberTooLargeForADouble", R"({"objects": [{"name": "A", "active": 9E4949}]})", "scene.json:", "number overflow"},
    {"TopLevelNotAnObject", "[]", "scene.json: /:", "expected an object, got an array of 0"},
    {"MissingObjects", "{}", "scene.json: /:", "needs \"objects\""},
    {"ObjectWithoutName", R"({"objects": [{"active": true}]})", "/objects/0:", "needs a \"name\""},
    {"UnknownObjectKey", R"({"objects": [{"name": "A", "childs": []}]})", "/objects/0/childs:", "unknown key \"childs\""},
    {"UnknownComponentType", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
     "/objects/0/components/0/type:", "unknown component type \"Nope\""},
    {"ComponentWithoutType", R"({"objects": [{"name": "A", "components": [{"color": [1, 1, 1]}]}]})",
     "/objects/0/components/0:", "needs a \"type\""},
    {"UnknownSettingNamesTheComponent",
     R"({"objects": [{"name": "A", "components": [{"type": "Image", "colour": [1, 0, 0]}]}]})",
     "/objects/0/components/0/colour:", "unknown setting \"colour\" for Image"},
    {"DuplicateType",
     R"({"objects": [{"name": "A", "components": [{"type": "Image"}, {"type": "Image"}]}]})",
     "/objects/0/components/1/type:", "component Image is listed twice"},
    {"ColourOfWrongType",
     R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Image", "color": "red"}]}]}]})",
     "/objects/0/children/0/components/0/color:", "expected a colour"},
    {"ColourChannelOutOfRange", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tint": [255, 0, 0]}]}]})",
     "/objects/0/components/0/tint/0:", "outside 0..1"},
    {"BadHexColour", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tint": "#12345G"}]}]})",
     "/objects/0/components/0/tint:", "expected a colour"},
    {"FractionForInteger", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 1.5}]}]})",
     "/objects/0/components/0/count:", "expected an integer, got a number with a fraction"},
    {"StringForBool", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "flag": "yes"}]}]})",
     "/objects/0/components/0/flag:", "expected true or false, got a string"},
    {"Vector2OfThree", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "size2": [1, 2, 3]}]}]})",
     "/objects/0/components/0/size2:", "expected [x, y], got an array of 3"},
    {"VectorWithString", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "position3": [1, "2"]}]}]})",
     "/objects/0/components/0/position3/1:", "expected a number"},
    {"GradientKeyWithoutTime",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "gradient": {"alphaKeys": [{"alpha": 1}]}}]}]})",
     "/objects/0/components/0/gradient/alphaKeys/0:", "needs \"alpha\" and \"time\""},
    {"ReferenceToMissingObject",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "A/Missing"}]}]})",
     "/objects/0/components/0/target:", "no object at path \"A/Missing\""},
    {"ReferenceToObjectWithoutTheComponent",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "image": "A"}]}]})",
     "/objects/0/components/0/image:", "object \"A\" has no Image"},
    {"ReferenceOfWrongType", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": 3}]}]})",
     "/objects/0/components/0/target:", "expected a path string or null"},
    {"EventToMissingComponent",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onPing": [{"target": "A", "component": "Button", "method": "Ping"}]}]}]})",
     "/objects/0/components/0/onPing/0:", "object \"A\" has no component Button"},
    {"EventToMissingHandler",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onPing": [{"target": "A", "component": "Probe", "method": "Pong"}]}]}]})",
     "/objects/0/components/0/onPing/0:", "Probe on \"A\" has no handler Pong"},
    {"EventBindingWithoutMethod",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onPing": [{"target": "A", "component": "Probe"}]}]}]})",
     "/objects/0/components/0/onPing/0:", "needs \"method\""},
    {"TemplateDefinedLater",
     R"({"objects": [{"name": "Copy", "template": "Original"}, {"name": "Original"}]})",
     "/objects/0/template:", "template \"Original\" is not an object defined earlier"},
    {"TemplateThatIsAnAncestor",
     R"({"objects": [{"name": "A", "children": [{"name": "B", "template": "A"}]}]})",
     "/objects/0/children/0/template:", "template \"A\" is not an object defined earlier"},
};

class SceneLoaderError : public ::testing::TestWithParam<FaultCase> {
protected:
    static void SetUpTestSuite() { test::RegisterTestComponents(); }
};

TEST_P(SceneLoaderError, NamesFilePointerAndFaultAndLeavesSceneUnchanged) {
    const FaultCase& c = GetParam();
    engine::Scene scene;
    scene.CreateRoot("Existing");

    auto error = engine::LoadScene(scene, c.json, "scene.json");

    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, StartsWith("scene.json"));
    EXPECT_THAT(*error, HasSubstr(c.pointer));
    EXPECT_THAT(*error, HasSubstr(c.fault));
    ASSERT_EQ(scene.Roots().size(), 1u);
    EXPECT_EQ(scene.Roots()[0]->name(), "Existing");
}

INSTANTIATE_TEST_SUITE_P(Faults, SceneLoaderError, ::testing::ValuesIn(faultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SceneLoaderLimits, DeepNestingIsRefusedWithoutCrashing) {
    test::RegisterTestComponents();
    std::string json = R"({"objects": [)";
    for (int i = 0; i <= engine::SceneLoader::MaxDepth; ++i) json += R"({"name": "N", "children": [)";
    for (int i = 0; i <= engine::SceneLoader::MaxDepth; ++i) json += "]}";
    json += "]}";
    engine::Scene scene;
    auto error = engine::LoadScene(scene, json, "deep.json");
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, HasSubstr("nested deeper than"));
    EXPECT_TRUE(scene.Roots().empty());
}

TEST(SceneLoaderLimits, MissingFileIsAnError) {
    engine::Scene scene;
    auto error = engine::LoadSceneFile(scene, "/nonexistent/scene.json");
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, HasSubstr("/nonexistent/scene.json"));
}

} // namespace
