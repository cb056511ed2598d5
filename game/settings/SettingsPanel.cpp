/*
 * Button handlers change the player's record or a panel's blocksRaycasts flag, and Update turns
 * that state into opacity, switch images and muting once a frame. Wire comes first: it creates the
 * text size, attaches the handlers and finds the images. Saving, the click sound and a new layout
 * are requested through the signals, which are called without a check, so all three must be set.
 * Scene widgets are optional: where one is missing, its part is skipped.
 */
#include "game/settings/SettingsPanel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/analytics/Analytics.h"
#include "engine/analytics/CrashReporter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/items/Utils.h"
#include "game/progress/PlayerData.h"
#include "game/settings/Language.h"

namespace game {

namespace {
// The package identifier goes into a query; anything but the unreserved characters is escaped.
std::string PercentEncoded(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned because isalnum is undefined for negative values and the
    // shifts below index the digit table. A '/' is 0x2F, so its halves 2 and 15 give "%2F".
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
// The term's text with its "{0}" replaced by `value`.
std::string WithValue(const char* term, const std::string& value) {
    std::string text = Language::GetLocalization(term);
    // Only the first "{0}" is replaced, and a term without one is returned as it is. The 3 is the
    // length of the placeholder.
    if (size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}
} // namespace

SettingsPanel::SettingsPanel(GameScene& scene, PlayerData& player, Signals signals)
    : scene(scene), player(player), signals(std::move(signals)) {}

void SettingsPanel::Wire(const std::filesystem::path& dataFolder) {
    textSize.emplace(dataFolder);
    textSize->Load();
    // Each listener keeps this panel's address, so the panel must stay in place for as long as the
    // buttons can be clicked.
    auto wire = [this](engine::Ref<engine::Button>& button, void (SettingsPanel::*handler)()) {
        if (button) button->onClick.AddListener([this, handler] { (this->*handler)(); });
    };
    wire(scene.OpenSettings, &SettingsPanel::OnOpenSettings);
    wire(scene.CloseSettings, &SettingsPanel::OnCloseSettings);
    wire(scene.MusicButton, &SettingsPanel::OnMusicClick);
    wire(scene.SoundButton, &SettingsPanel::OnSoundClick);
    wire(scene.RateButton, &SettingsPanel::OnRateClick);
    wire(scene.CheatsCrashButton, &SettingsPanel::OnCheatsCrashClick);
    wire(scene.CloseCheats, &SettingsPanel::OnCloseCheats);
    wire(scene.EnglishLanguage, &SettingsPanel::OnEnglishLanguage);
    wire(scene.RussianLanguage, &SettingsPanel::OnRussianLanguage);
    wire(scene.LanguageButton, &SettingsPanel::OnLanguage);
    wire(scene.TextSizeButton, &SettingsPanel::OnTextSizeClick);
    // Gives null when the button, the child or its image is missing; ShowSwitch accepts null
    // images.
    auto imageOf = [](engine::Ref<engine::Button>& button, const char* child) -> engine::Image* {
        if (!button) return nullptr;
        engine::GameObject* o = button->gameObject()->Find(child);
        return o ? o->GetComponent<engine::Image>() : nullptr;
    };
    musicOnImage = imageOf(scene.MusicButton, "On");
    musicOffImage = imageOf(scene.MusicButton, "Off");
    soundOnImage = imageOf(scene.SoundButton, "On");
    soundOffImage = imageOf(scene.SoundButton, "Off");
}

void SettingsPanel::Update(engine::GameObject* music, engine::GameObject* buttonSound, engine::GameObject* messageSound) {
    // The two panels have separate tick counters, so one can fade in while the other fades out.
    // The developer panel is not faded here; its opacity is set directly with its flag.
    FadePanel(scene.Settings.Get(), settingsTicks);
    FadePanel(scene.Language.Get(), languageTicks);
    ShowSwitch(player.IsMusicEnabled, musicOnImage, musicOffImage, {music});
    ShowSwitch(player.IsSoundEnabled, soundOnImage, soundOffImage, {buttonSound, messageSound});
    toast.Update(engine::Time::deltaTime());
    // The name is written again every frame, so it follows a change of size or language without
    // being told. Before Wire there is no text size, and the first step's name is shown.
    if (engine::GameObject* label = scene.TextSizeButton ? scene.TextSizeButton->gameObject()->Find("Label") : nullptr)
        if (auto* text = label->GetComponent<engine::Text>())
            text->SetText(Language::GetLocalization(textSize ? textSize->NameTerm() : "Common/id_text_size_1"));
}

void SettingsPanel::OnTextSizeClick() {
    if (!textSize) return;
    signals.ButtonSound();
    // The new scale is applied before the layout is asked for, so that texts are measured at their
    // new size.
    textSize->Next();
    signals.Relayout();
}

bool SettingsPanel::IsLanguagePanelBlocking() const { return scene.Language && scene.Language->blocksRaycasts; }

// A panel is open exactly while it blocks input; its opacity follows in 0.35 s, eased.
void SettingsPanel::FadePanel(engine::CanvasGroup* panel, float& ticks) {
    if (!panel) return;
    // The ticks move linearly between 0 and 1 and only the opacity is eased. At 60 frames a second
    // a step is about 0.048, so a full fade takes 21 frames. A panel reversed halfway goes on from
    // where it is, without a jump.
    float step = engine::Time::deltaTime() / 0.35f;
    ticks = panel->blocksRaycasts ? std::min(1.0f, ticks + step) : std::max(0.0f, ticks - step);
    panel->alpha = Utils::Serp2(ticks);
}

// The switch's "On" and "Off" images, with their words, and the players it mutes follow the
// record every frame.
void SettingsPanel::ShowSwitch(bool isOn, engine::Image* onImage, engine::Image* offImage,
                      std::initializer_list<engine::GameObject*> players) {
    // Only the alpha is replaced, so each graphic keeps its own tint.
    auto setGraphicAlpha = [](engine::Graphic* graphic, float alpha) {
        engine::Color c = graphic->color();
        graphic->SetColor({c.r, c.g, c.b, alpha});
    };
    auto setAlpha = [&](engine::Image* image, float alpha) {
        if (!image) return;
        setGraphicAlpha(image, alpha);
        // Alpha is stored in each graphic's own colour, so the words under the image are set one
        // by one as well.
        for (const auto& child : image->gameObject()->Children())
            if (auto* word = child->GetComponent<engine::Graphic>()) setGraphicAlpha(word, alpha);
    };
    setAlpha(onImage, isOn ? 1.0f : 0.0f);
    setAlpha(offImage, isOn ? 0.0f : 1.0f);
    for (engine::GameObject* o : players)
        if (auto* source = o ? o->GetComponent<engine::AudioSource>() : nullptr) source->SetMute(!isOn);
}

void SettingsPanel::OnOpenSettings() {
    if (scene.Settings) scene.Settings->blocksRaycasts = true;
    signals.ButtonSound();
    engine::Analytics::ContentView("Settings");
}

void SettingsPanel::OnCloseSettings() {
    CloseSettingsEvent();
    signals.ButtonSound();
}

// Closes without the click sound, which is why the caption taps call this and not OnCloseSettings.
void SettingsPanel::CloseSettingsEvent() {
    if (scene.Settings) scene.Settings->blocksRaycasts = false;
}

void SettingsPanel::OnMusicClick() {
    // The record is flipped before Save is raised, so that a save made there holds the new value.
    // The images and the muting follow at the next Update.
    player.IsMusicEnabled = !player.IsMusicEnabled;
    signals.Save();
    signals.ButtonSound();
}

void SettingsPanel::OnSoundClick() {
    player.IsSoundEnabled = !player.IsSoundEnabled;
    signals.Save();
    signals.ButtonSound();
}

void SettingsPanel::OnRateClick() {
    signals.ButtonSound();
    Rate();
}

void SettingsPanel::Rate() {
    engine::Analytics::ContentView("Rate");
    // The identifier is the only escaped part; StoreAddress goes in as it stands and must not end
    // in a slash, since the path begins with one.
    std::string address = StoreAddress + "/store/apps/details?id=" + PercentEncoded(engine::Application::identifier());
    if (!engine::Application::OpenURL(address)) toast.Show(WithValue("Common/id_rate_no_browser", address));
}

// Six clicks on the caption, each within 0.5 s of the one before, open the developer panel.
void SettingsPanel::OnSettingsCaptionClick() {
    float now = engine::Time::time();
    // A slow click starts the count at 1 and five quick ones raise it to 6, which passes the test
    // below. A first click less than 0.5 s after time zero takes this branch instead and also
    // counts as 1, because the counter starts at 0.
    if (now - lastsettingsCaptionClickTime < 0.5f) {
        if (++settingsCaptionClicksCount > 5) {
            CloseSettingsEvent();
            // The count starts over, so opening the panel again takes another full series.
            settingsCaptionClicksCount = 0;
            if (scene.Cheats) {
                scene.Cheats->blocksRaycasts = true;
                scene.Cheats->alpha = 1;
            }
        }
    } else {
        settingsCaptionClicksCount = 1;
    }
    // Stored on every click, so the limit applies between neighbouring clicks and not to the
    // series as a whole.
    lastsettingsCaptionClickTime = now;
}

void SettingsPanel::OnCheatsCrashClick() {
    // An empty path means that no report was written; both the log line and the toast depend on
    // that.
    std::filesystem::path report = engine::CrashReporter::TestCrash();
    std::fprintf(stderr, "relay: test crash report %s\n", report.empty() ? "not written" : report.c_str());
    toast.Show(report.empty() ? Language::GetLocalization("Common/id_crash_not_written")
                              : WithValue("Common/id_crash_written", report.string()));
}

void SettingsPanel::OnCloseCheats() {
    if (!scene.Cheats) return;
    scene.Cheats->blocksRaycasts = false;
    scene.Cheats->alpha = 0;
}

bool SettingsPanel::CloseTopPanel() {
    // The developer panel is tested first, so if both are open one key press closes only that one.
    // It closes silently, while the settings panel closes with the click sound.
    if (scene.Cheats && scene.Cheats->blocksRaycasts) {
        OnCloseCheats();
        return true;
    }
    if (scene.Settings && scene.Settings->blocksRaycasts) {
        OnCloseSettings();
        return true;
    }
    return false;
}

void SettingsPanel::ApplyStartLanguage() {
    std::vector<std::string> languages = Language::GetLanguages();
    // A listed language returns here without setting the current language. Otherwise the record
    // and the current language are changed together, but no save is requested.
    if (std::find(languages.begin(), languages.end(), player.Language) != languages.end()) return;
    player.Language = "Russian";
    Language::SetCurrentLanguage("Russian");
}

void SettingsPanel::ChooseLanguage(const std::string& language) {
    signals.ButtonSound();
    // The record is changed first, so that whatever runs on the language change already finds the
    // new choice in it. Clearing the flag below also ends IsLanguagePanelBlocking.
    player.Language = language;
    Language::SetCurrentLanguage(language);
    if (scene.Language) scene.Language->blocksRaycasts = false;
}

void SettingsPanel::OnEnglishLanguage() { ChooseLanguage("English"); }
void SettingsPanel::OnRussianLanguage() { ChooseLanguage("Russian"); }

void SettingsPanel::OnLanguage() {
    signals.ButtonSound();
    std::vector<std::string> languages = Language::GetLanguages();
    // With an empty list the remainder below would divide by zero.
    if (languages.empty()) return;
    auto it = std::find(languages.begin(), languages.end(), Language::CurrentLanguage());
    // A current language that is not in the list counts as position -1, so the next one is the
    // first entry. With two languages, position 1 gives 2 % 2 = 0 and wraps round.
    long position = it == languages.end() ? -1 : static_cast<long>(it - languages.begin());
    const std::string& next = languages[static_cast<size_t>(position + 1) % languages.size()];
    player.Language = next;
    Language::SetCurrentLanguage(next);
    // Comes after the language change, so that the layout measures the new texts.
    signals.Relayout();
}

} // namespace game
