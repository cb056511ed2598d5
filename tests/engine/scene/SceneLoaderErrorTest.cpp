/*
 * Checks that the scene loader refuses bad input with a message that names the file, the place and
 * the fault, and that a refused scene is left as it was. A table of faults drives one
 * parameterised test, which loads each text into a scene that already holds a root. The separate
 * limit tests build their JSON in loops, to pass the nesting depth and the object count. Component
 * types must be registered before loading, which the suite does once and the limit tests that name
 * or build objects do themselves.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneLoader.h"

namespace {
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct FaultCase {
    // Becomes part of the test's name, so it must be unique and made of characters that GoogleTest
    // allows there.
    const char* name;
    const char* json;
    // Faults in the text itself are placed by line and column, both counted from 1: in
    // "scene.json:1:38:" column 38 is where 9E4949 begins. Faults in the content are placed by a
    // JSON pointer, whose array indexes count from 0.
    const char* pointer; // the located part of the message
    const char* fault;
};

// Each file would be accepted without its one fault.
const FaultCase faultCases[] = {
    {"SyntaxErrorHasLineAndColumn", "{\"objects\": [\n  {\"name\": \"A\",}\n]}", "scene.json:2:", "JSON syntax error"},
    {"NumberTooLargeForADouble", R"({"objects": [{"name": "A", "active": 9E4949}]})", "scene.json:1:38:",
     "number out of range: number overflow parsing '9E4949'"},
    {"NumberTooLargeOnALaterLine", "{\"objects\": [\n {\"name\": \"A\",\n  \"components\": [{\"type\": \"Probe\", \"count\": 1e400}]}]}",
     "scene.json:3:45:", "number out of range"},
    {"IntegerTooLargeForItsField", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 3000000000}]}]})",
     "/objects/0/components/0/count:", "integer out of range"},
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
    // Runs once, before the first case of the suite.
    static void SetUpTestSuite() { test::RegisterTestComponents(); }
};

TEST_P(SceneLoaderError, NamesFilePointerAndFaultAndLeavesSceneUnchanged) {
    const FaultCase& c = GetParam();
    engine::Scene scene;
    // With a root already there, the test can tell an untouched scene from one that was emptied or
    // partly filled.
    scene.CreateRoot("Existing");

    auto error = engine::LoadScene(scene, c.json, "scene.json");

    // Stops the test here, because reading *error from an empty optional is undefined.
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, StartsWith("scene.json"));
    EXPECT_THAT(*error, HasSubstr(c.pointer));
    EXPECT_THAT(*error, HasSubstr(c.fault));
    // The size is asserted first, so that Roots()[0] below is there to read.
    ASSERT_EQ(scene.Roots().size(), 1u);
    EXPECT_EQ(scene.Roots()[0]->name(), "Existing");
}

INSTANTIATE_TEST_SUITE_P(Faults, SceneLoaderError, ::testing::ValuesIn(faultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SceneLoaderLimits, DeepNestingIsRefusedWithoutCrashing) {
    test::RegisterTestComponents();
    std::string json = R"({"objects": [)";
    // Runs MaxDepth + 1 times, once more than the limit. Each pass opens an object and its
    // children list, and the next loop closes as many, so the text is valid JSON and depth is its
    // only fault.
    for (int i = 0; i <= engine::SceneLoader::MaxDepth; ++i) json += R"({"name": "N", "children": [)";
    for (int i = 0; i <= engine::SceneLoader::MaxDepth; ++i) json += "]}";
    json += "]}";
    engine::Scene scene;
    auto error = engine::LoadScene(scene, json, "deep.json");
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, HasSubstr("nested deeper than"));
    EXPECT_TRUE(scene.Roots().empty());
}

// Level k holds two copies of level k-1, so level k makes 2^(k+1)-1 objects from a line of
// JSON; then one more object copies each of `lastTemplates`.
std::string DoublingTemplates(int levels, const std::vector<std::string>& lastTemplates) {
    // L0 is a single object without children. Level k lands at index k of the top-level list,
    // which is how the expected places below are found.
    std::string json = R"({"objects": [{"name": "L0"})";
    for (int k = 1; k <= levels; ++k) {
        std::string below = "L" + std::to_string(k - 1);
        // Both children copy the level below by its name. That level was written just before, as a
        // template must be defined earlier in the file.
        json += R"(, {"name": "L)" + std::to_string(k) + R"(", "children": [{"name": "a", "template": ")" + below +
                R"("}, {"name": "b", "template": ")" + below + R"("}]})";
    }
    // These follow the levels, so after 14 levels the first copy is at /objects/15 and the second
    // at /objects/16. They share the name "Last", which the loader accepts for roots.
    for (const auto& path : lastTemplates) json += R"(, {"name": "Last", "template": ")" + path + R"("})";
    return json + "]}";
}

// The count has to come before the building: level 23 alone would make 2^24 - 1 = 16,777,215
// objects from a few short lines.
TEST(SceneLoaderLimits, ObjectsMadeByTemplatesAreCountedBeforeAnyIsBuilt) {
    test::RegisterTestComponents();
    struct Case {
        const char* Label;
        std::string Json;
        const char* Place; // empty: the scene is accepted
    };
    // In the first case level 15 adds itself and a first copy of 32,767, giving 98,287, and the
    // second copy goes over 100,000. In the second case 98,286 + 16,383 = 114,669. The last case
    // stays small: 247 objects up to level 6 and two copies of 63 make 373. Its paths "L6/a" and
    // "L6/b" also show that a template may be an object that itself came from a template.
    std::vector<Case> cases = {
        // 65,519 objects up to level 14; level 15's second copy passes the limit.
        {"templates doubling over 23 levels", DoublingTemplates(23, {"L23"}), "/objects/15/children/1:"},
        // 98,286 with a copy of level 14, then 16,383 more from a copy of its first part.
        {"a copy of a part of a level", DoublingTemplates(14, {"L14", "L14/a"}), "/objects/16:"},
        {"a few levels", DoublingTemplates(6, {"L6/a", "L6/b"}), ""},
    };
    for (const auto& c : cases) {
        engine::Scene scene;
        auto error = engine::LoadScene(scene, c.Json, "doubling.json");
        // An accepted scene has no message to check, so the case ends here.
        if (!*c.Place) {
            EXPECT_FALSE(error.has_value()) << c.Label << ": " << error.value_or("");
            continue;
        }
        ASSERT_TRUE(error.has_value()) << c.Label;
        // The place must follow the file name directly, so an error reported at a later or outer
        // object fails the case.
        EXPECT_THAT(*error, StartsWith(std::string("doubling.json: ") + c.Place)) << c.Label;
        EXPECT_THAT(*error, HasSubstr("more than 100000 objects")) << c.Label;
        // Nothing is left behind, not even the levels that were still within the limit.
        EXPECT_TRUE(scene.Roots().empty()) << c.Label;
    }
}

TEST(SceneLoaderLimits, MissingFileIsAnError) {
    engine::Scene scene;
    auto error = engine::LoadSceneFile(scene, "/nonexistent/scene.json");
    // A file that cannot be read comes back as an error value like any other fault, and the
    // message names the path.
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, HasSubstr("/nonexistent/scene.json"));
}

} // namespace
