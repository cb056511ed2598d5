// Game's settings panel, sound switches and players, rating link and hidden developer panel.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/analytics/Analytics.h"
#include "engine/analytics/CrashReporter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "game/app/Game.h"
#include "game/items/Utils.h"

namespace game {

namespace {
// The package identifier goes into a query; anything but the unreserved characters is escaped.
std::string PercentEncoded(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}
} // namespace

// A panel is open exactly while it blocks input; its opacity follows in 0.35 s, eased.
void Game::FadePanel(engine::CanvasGroup* panel, float& ticks) {
    if (!panel) return;
    float step = engine::Time::deltaTime() / 0.35f;
    ticks = panel->blocksRaycasts ? std::min(1.0f, ticks + step) : std::max(0.0f, ticks - step);
    panel->alpha = Utils::Serp2(ticks);
}

// The switch's "On" and "Off" images, with their words, and the players it mutes follow the
// record every frame.
void Game::ShowSwitch(bool isOn, engine::Image* onImage, engine::Image* offImage,
                      std::initializer_list<engine::GameObject*> players) {
    auto setGraphicAlpha = [](engine::Graphic* graphic, float alpha) {
        engine::Color c = graphic->color();
        graphic->SetColor({c.r, c.g, c.b, alpha});
    };
    auto setAlpha = [&](engine::Image* image, float alpha) {
        if (!image) return;
        setGraphicAlpha(image, alpha);
        for (const auto& child : image->gameObject()->Children())
            if (auto* word = child->GetComponent<engine::Graphic>()) setGraphicAlpha(word, alpha);
    };
    setAlpha(onImage, isOn ? 1.0f : 0.0f);
    setAlpha(offImage, isOn ? 0.0f : 1.0f);
    for (engine::GameObject* o : players)
        if (auto* source = o ? o->GetComponent<engine::AudioSource>() : nullptr) source->SetMute(!isOn);
}

void Game::OnOpenSettings() {
    if (Settings) Settings->blocksRaycasts = true;
    PlayButtonSound();
    engine::Analytics::ContentView("Settings");
}

void Game::OnCloseSettings() {
    CloseSettingsEvent();
    PlayButtonSound();
}

void Game::CloseSettingsEvent() {
    if (Settings) Settings->blocksRaycasts = false;
}

void Game::OnMusicClick() {
    player.IsMusicEnabled = !player.IsMusicEnabled;
    Save();
    PlayButtonSound();
}

void Game::OnSoundClick() {
    player.IsSoundEnabled = !player.IsSoundEnabled;
    Save();
    PlayButtonSound();
}

void Game::OnRateClick() {
    PlayButtonSound();
    Rate();
}

void Game::Rate() {
    engine::Analytics::ContentView("Rate");
    engine::Application::OpenURL(StoreAddress + "/store/apps/details?id=" +
                                 PercentEncoded(engine::Application::identifier()));
}

// Six clicks on the caption, each within 0.5 s of the one before, open the developer panel.
void Game::OnSettingsCaptionClick() {
    float now = engine::Time::time();
    if (now - lastsettingsCaptionClickTime < 0.5f) {
        if (++settingsCaptionClicksCount > 5) {
            CloseSettingsEvent();
            settingsCaptionClicksCount = 0;
            if (Cheats) {
                Cheats->blocksRaycasts = true;
                Cheats->alpha = 1;
            }
        }
    } else {
        settingsCaptionClicksCount = 1;
    }
    lastsettingsCaptionClickTime = now;
}

void Game::OnCheatsCrashClick() {
    std::filesystem::path report = engine::CrashReporter::TestCrash();
    std::fprintf(stderr, "relay: test crash report %s\n", report.empty() ? "not written" : report.c_str());
}

void Game::OnCloseCheats() {
    if (!Cheats) return;
    Cheats->blocksRaycasts = false;
    Cheats->alpha = 0;
}

void Game::PlayMusic() {
    if (!musicObject) musicObject = CopyUnderGame(Music);
}

void Game::PlayButtonSound() {
    if (!buttonSoundObject) buttonSoundObject = CopyUnderGame(ButtonSound);
    if (buttonSoundObject)
        if (auto* source = buttonSoundObject->GetComponent<engine::AudioSource>()) source->Play();
}

} // namespace game
