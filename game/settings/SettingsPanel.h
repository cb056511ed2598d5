#pragma once
// The settings panel and what opens from it: the music and sound switches, the rating link, the
// language switch, the text size (settings/TextSize), the first-run language panel and the hidden developer panel (six quick taps
// on the caption). A panel is open exactly while it blocks input; its opacity follows. The
// switches show the record's settings every frame and mute the players they govern.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "game/app/GameScene.h"
#include "game/settings/TextSize.h"
#include "game/settings/Toast.h"

namespace game {

class PlayerData;

class SettingsPanel {
public:
    // Raised towards the game.
    struct Signals {
        std::function<void()> Save;
        std::function<void()> ButtonSound;
        std::function<void()> Relayout; // the language changed: texts take new sizes
    };

    // The store's address for the rating link (the app details page is appended to it).
    static inline std::string StoreAddress = "https://play.google.com";

    SettingsPanel(GameScene& scene, PlayerData& player, Signals signals);
    // Listens to the panels' buttons, finds the switches' images, and reads the text size kept
    // in the data folder.
    void Wire(const std::filesystem::path& dataFolder);
    // The panels' fades and the switches, once a frame; `players` are muted as the switches say.
    void Update(engine::GameObject* music, engine::GameObject* buttonSound, engine::GameObject* messageSound);

    void OnOpenSettings();
    void OnCloseSettings();
    void CloseSettingsEvent();
    void OnMusicClick();
    void OnSoundClick();
    void OnRateClick();
    // The text size row: the next of the three sizes; every screen lays out again.
    void OnTextSizeClick();
    game::TextSize& TextSize() { return *textSize; }
    const game::Toast& Toast() const { return toast; }
    // Opens the store page of the app; where no browser opens, the toast shows the address.
    void Rate();
    void OnSettingsCaptionClick();
    void OnCheatsCrashClick();
    void OnCloseCheats();
    // The back key: closes the developer panel, else the settings panel; false when neither is
    // open (the first-run language question is not closed: it waits for an answer).
    bool CloseTopPanel();

    void OnEnglishLanguage();
    void OnRussianLanguage();
    // The settings' language switch: the next enabled language.
    void OnLanguage();
    // A restored record whose language is not enabled any more starts in Russian.
    void ApplyStartLanguage();
    bool IsLanguagePanelBlocking() const;

private:
    void ChooseLanguage(const std::string& language);
    static void FadePanel(engine::CanvasGroup* panel, float& ticks);
    static void ShowSwitch(bool isOn, engine::Image* onImage, engine::Image* offImage,
                           std::initializer_list<engine::GameObject*> players);

    GameScene& scene;
    PlayerData& player;
    Signals signals;
    engine::Image* musicOnImage = nullptr;
    engine::Image* musicOffImage = nullptr;
    engine::Image* soundOnImage = nullptr;
    engine::Image* soundOffImage = nullptr;
    std::optional<game::TextSize> textSize;
    game::Toast toast{scene};
    float settingsTicks = 0, languageTicks = 0;
    int settingsCaptionClicksCount = 0;
    float lastsettingsCaptionClickTime = 0;
};

} // namespace game
