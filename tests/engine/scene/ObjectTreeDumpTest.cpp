/*
 * Checks the JSON dump of a scene's objects against a small scene loaded from text. The fixture
 * loads it and runs one frame, then each test dumps the tree, parses the result and looks objects
 * up by path. One test reads the engine's own fields, the other what hooks and extra entries add.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/platform/Runtime.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ObjectTreeDump.h"
#include "engine/scene/SceneLoader.h"

namespace {
using nlohmann::json;

// Label is inactive and Button is not interactable, so the dump has to show states other than the
// defaults.
const char* sceneText = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Group", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
        "anchoredPosition": [10, -20], "sizeDelta": [200, 100]}, {"type": "CanvasGroup", "alpha": 0.5}],
     "children": [
       {"name": "Label", "active": false, "components": [{"type": "Text", "text": "Привет", "color": [1, 0, 0, 1]}]},
       {"name": "Button", "components": [{"type": "Image"}, {"type": "Button", "interactable": false}]}]}]}]})";

class ObjectTreeDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterEngineComponents();
        auto error = engine::LoadScene(scene, sceneText, "dump.json");
        ASSERT_FALSE(error.has_value()) << *error;
        // Set before the frame runs, so that the frame already works with this size.
        runtime.SetScreenSize(1080, 1920);
        runtime.RunFrame(1.0f / 60, {});
    }
    json ObjectAt(const json& dump, const std::string& path) {
        for (const auto& o : dump["objects"])
            if (o["path"] == path) return o;
        // FAIL cannot be used in a function that returns a value. The failure is recorded and a
        // null value goes back to the caller.
        ADD_FAILURE() << "no " << path;
        return {};
    }

    engine::Scene scene;
    // Refers to scene, so it must be declared after it; it is then also destroyed first.
    engine::Runtime runtime{scene};
};

TEST_F(ObjectTreeDumpTest, WritesTheEngineStateOfEveryObjectDepthFirst) {
    json dump = json::parse(engine::DumpObjectTree(scene));
    std::vector<std::string> paths;
    for (const auto& o : dump["objects"]) paths.push_back(o["path"]);
    EXPECT_THAT(paths, ::testing::ElementsAre("Canvas", "Canvas/Group", "Canvas/Group/Label", "Canvas/Group/Button"));

    json group = ObjectAt(dump, "Canvas/Group");
    // The rect is relative to the pivot. With pivot (0, 1) and size 200 x 100, x is -0 * 200 = 0
    // and y is -1 * 100 = -100.
    EXPECT_EQ(group["rect"], json::parse(R"({"x": 0, "y": -100, "width": 200, "height": 100})"));
    // Screen positions run down from the top left, so the anchored y of -20 becomes 20.
    EXPECT_EQ(group["screenPosition"], json::parse("[10, 20]"));
    EXPECT_EQ(group["alpha"], 0.5);

    json label = ObjectAt(dump, "Canvas/Group/Label");
    EXPECT_EQ(label["activeSelf"], false);
    EXPECT_EQ(label["activeInHierarchy"], false);
    EXPECT_EQ(label["text"], "Привет");
    EXPECT_EQ(label["color"], json::parse("[1, 0, 0, 1]"));
    EXPECT_EQ(ObjectAt(dump, "Canvas/Group/Button")["interactable"], false);
}

TEST_F(ObjectTreeDumpTest, HooksAndTopLevelEntriesJoinTheDump) {
    engine::ObjectTreeDump writer;
    writer.AddObjectHook([](const engine::GameObject& o, engine::DumpFields& fields) {
        if (o.name() == "Button") {
            fields.Add("Y", 12.5);
            fields.Add("Kind", "answer");
            // AddJson puts in parsed JSON, so Texts arrives as an array and not as a string.
            fields.AddJson("Texts", R"(["a", "b"])");
        }
    });
    writer.AddEntry("GameAction", R"("WaitForAnswer")");
    // Text that does not parse is kept as a string under invalidJson, so one bad entry does not
    // spoil the document.
    writer.AddEntry("Broken", "{not json");
    json dump = json::parse(writer.Write(scene));

    json button = ObjectAt(dump, "Canvas/Group/Button");
    EXPECT_EQ(button["Y"], 12.5);
    EXPECT_EQ(button["Kind"], "answer");
    EXPECT_EQ(button["Texts"], json::parse(R"(["a", "b"])"));
    EXPECT_FALSE(ObjectAt(dump, "Canvas/Group/Label").contains("Y"));
    EXPECT_EQ(dump["GameAction"], "WaitForAnswer");
    EXPECT_EQ(dump["Broken"]["invalidJson"], "{not json");
}

} // namespace
