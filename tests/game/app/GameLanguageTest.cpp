// The controller's language buttons: the first-run panel's two buttons and the settings button
// that steps through the languages.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/localization/Localization.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/app/Game.h"
#include "game/settings/Language.h"
#include "game/settings/LocalizeText.h"

namespace {

using namespace engine;

// Builds a scene by hand with one Game and its language panel. The scene owns the objects; game
// and languagePanel are borrowed pointers into it.
class GameLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The localization instance and the handler list outlive a single test, so both are
        // cleared before anything is built on them.
        Localization::ResetInstance();
        game::Language::RemoveAllHandlersForTesting();
        auto table = TermTable::Parse("Key,English,Russian\nCommon/id_close,Close,Закрыть\n", "terms.csv");
        Localization::Instance().SetTermTable(*table.Table);
        Localization::Instance().SetCurrentLanguage("English");
        auto root = std::make_unique<GameObject>("Canvas");
        root->AddComponent<RectTransform>();
        auto panel = std::make_unique<GameObject>("Language");
        panel->AddComponent<RectTransform>();
        languagePanel = panel->AddComponent<CanvasGroup>();
        languagePanel->blocksRaycasts = true;
        game = root->AddComponent<game::Game>();
        game->Language.Set(languagePanel);
        root->AddChild(std::move(panel));
        scene.AddRoot(std::move(root));
        // Attached last, so nothing SetUp does is counted and the tests start with changes at 0.
        game::Language::AddOnLanguageChanged([this] { ++changes; });
    }
    // The handler added in SetUp captures this fixture; left in the list, it could be called after
    // the fixture is gone.
    void TearDown() override { game::Language::RemoveAllHandlersForTesting(); }

    Scene scene;
    game::Game* game = nullptr;
    CanvasGroup* languagePanel = nullptr;
    int changes = 0;
};

TEST_F(GameLanguageTest, PanelButtonsSetTheRecordAndTheLanguageAndReleaseThePanel) {
    game->OnRussianLanguage();
    EXPECT_EQ(game->Player().Language, "Russian");
    EXPECT_EQ(game::Game::CurrentLanguage(), "Russian");
    EXPECT_FALSE(languagePanel->blocksRaycasts);
    EXPECT_EQ(changes, 1);
    game->OnRussianLanguage();
    EXPECT_EQ(changes, 1) << "the language that is already current raises nothing";
}

TEST_F(GameLanguageTest, SettingsButtonStepsThroughTheLanguagesAndBack) {
    // Two presses make a full round, English to Russian and back, with one change raised for each.
    game->OnLanguage();
    EXPECT_EQ(game::Game::CurrentLanguage(), "Russian");
    game->OnLanguage();
    EXPECT_EQ(game::Game::CurrentLanguage(), "English");
    EXPECT_EQ(game->Player().Language, "English");
    EXPECT_EQ(changes, 2);
}

TEST_F(GameLanguageTest, SettingsButtonFromALanguageNotOfferedPicksTheFirst) {
    // German is not among the languages the button steps through, so there is no place to step on
    // from and the press falls back to English.
    game::Game::SetCurrentLanguage("German");
    game->OnLanguage();
    EXPECT_EQ(game::Game::CurrentLanguage(), "English");
}

TEST_F(GameLanguageTest, LocalizedLabelFollowsChangesAndForgetsItsHandlerWhenDestroyed) {
    auto labelObject = std::make_unique<GameObject>("Label");
    labelObject->AddComponent<RectTransform>();
    auto* text = labelObject->AddComponent<Text>();
    // The term has to be there before the label joins the scene: the text is expected right after
    // that, without any language change.
    labelObject->AddComponent<game::LocalizeText>()->mTerm = "Common/id_close";
    GameObject* label = scene.Roots()[0]->AddChild(std::move(labelObject));
    EXPECT_EQ(text->text(), "Close");
    label->SetActive(false);
    game->OnRussianLanguage();
    EXPECT_EQ(text->text(), "Закрыть") << "an inactive label follows the change too";

    scene.Destroy(label);
    scene.FlushDestroyed();
    game->OnEnglishLanguage(); // would call into the freed label if its handler were left behind
    EXPECT_EQ(changes, 2);
}

TEST_F(GameLanguageTest, LabelWithoutTermShowsNothing) {
    auto labelObject = std::make_unique<GameObject>("Label");
    labelObject->AddComponent<RectTransform>();
    auto* text = labelObject->AddComponent<Text>();
    // Gives the text something to lose, so the check shows that a label with no term clears it and
    // does not just leave it alone.
    text->SetText("placeholder");
    labelObject->AddComponent<game::LocalizeText>();
    scene.Roots()[0]->AddChild(std::move(labelObject));
    EXPECT_EQ(text->text(), "");
}

} // namespace
