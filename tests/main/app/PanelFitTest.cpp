// Every label of the settings, developer, endings and language panels fits its place in both
// languages and at every text size:
// no word clipped or running out of its button, as a player would see it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "RelayApp.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/io/FileIO.h"
#include "game/app/Game.h"
#include "game/progress/EndingsFound.h"
#include "game/settings/TextSize.h"

#include <algorithm>

namespace {

namespace fs = std::filesystem;

// Measures the labels of four panels in an app run without a window. A first run only collects the
// guids of the story's endings; they are written as the found endings before a second app starts
// in the same data folder, so its endings panel is full. Then, for each text size and language,
// one frame is run and ForEachText walks each panel's tree depth first, handing over each text
// with its path for the failure message. The walk does not ask whether an object is active, so
// hidden labels are measured too.
void ForEachText(engine::GameObject* object, const std::string& path,
                 const std::function<void(const std::string&, engine::Text&)>& visit) {
    if (auto* text = object->GetComponent<engine::Text>()) visit(path, *text);
    for (const auto& child : object->Children()) ForEachText(child.get(), path + "/" + child->name(), visit);
}

// Every ending of the shipped story, as found by a player who has seen them all (the endings
// panel's longest list).
std::string AllEndingsFound(const relay::AppOptions& options) {
    relay::RelayApp first(options);
    // A failed start or frame gives an empty string, which the count of fifteen lines in the test
    // does not let through.
    if (!first.Start().empty() || first.RunHeadless("frames 1\n") != 0) return "";
    std::string text = "relay endings 1\n";
    for (const auto& [guid, block] : game::Game::Instance()->Blocks())
        if (game::EndingsFound::IsEnding(block)) text += guid.ToString() + "\n";
    first.Stop();
    return text;
}

TEST(PanelFitTest, EveryPanelLabelFitsItsPlaceInBothLanguages) {
    fs::path data = fs::temp_directory_path() / ("relay-panel-fit-" + std::to_string(::getpid()));
    fs::remove_all(data);
    relay::AppOptions o;
    o.Headless = true;
    o.Assets = std::getenv("RELAY_ASSETS");
    o.DataDir = data.string();
    o.Language = "English";
    std::string all = AllEndingsFound(o);
    // Clears what the first run may have saved, so that the second finds only the endings record.
    fs::remove_all(data);
    fs::create_directories(data);
    ASSERT_TRUE(engine::WriteFileAtomically(data / game::EndingsFound::FileName, all).Ok);
    relay::RelayApp app(o);
    ASSERT_EQ(app.Start(), "");
    ASSERT_EQ(app.RunHeadless("frames 2\nclick OpenSettings\nframes 1\nclick EndingsButton\nframes 1\n"), 0);
    ASSERT_EQ(std::count(all.begin(), all.end(), '\n'), 15) << "the header and the fourteen endings";
    int labels = 0;
    for (int size = 0; size < game::TextSize::Steps; ++size)
    for (const char* language : {"English", "Russian"}) {
        // Scale and language are both set through static calls, not on this app's objects; the
        // frame after them runs before any label is measured.
        engine::Text::SetSizeScale(game::TextSize::Scales[size]);
        game::Game::SetCurrentLanguage(language);
        ASSERT_EQ(app.RunHeadless("frames 1\n"), 0);
        for (const char* panel : {"Canvas/Settings", "Canvas/Cheats", "Canvas/Endings", "Canvas/LanguagePanel"}) {
            engine::GameObject* root = app.scene().FindPath(panel);
            ASSERT_NE(root, nullptr) << panel;
            ForEachText(root, panel, [&](const std::string& path, engine::Text& text) {
                // Empty texts are skipped and not counted, so they cannot help reach the minimum
                // below.
                if (text.text().empty()) return;
                ++labels;
                engine::Rect place = text.rectTransform()->rect();
                // Half a unit of slack: a place 100 wide accepts a text of 100.5.
                EXPECT_LE(text.preferredWidth(), place.width + 0.5f) << language << " size " << size << " " << path << ": " << text.text();
                EXPECT_LE(text.preferredHeight(), place.height + 0.5f) << language << " size " << size << " " << path << ": " << text.text();
            });
        }
    }
    // Keeps the test from passing because the walk found no labels; the count runs over all sizes
    // and languages together.
    EXPECT_GE(labels, 20);
    // The scale outlives the app, so it is put back to 1 for later tests in the same process.
    engine::Text::SetSizeScale(1);
    app.Stop();
    fs::remove_all(data);
}

} // namespace
