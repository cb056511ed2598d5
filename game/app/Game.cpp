#include "game/app/Game.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "game/app/Delay.h"
#include "game/app/FadeOutBlack.h"
#include "game/app/WaitForComics.h"
#include "game/app/WaitForLanguage.h"
#include "engine/analytics/Analytics.h"
#include "engine/analytics/CrashReporter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "game/comics/Comics.h"
#include "game/items/BaseItem.h"
#include "game/items/Utils.h"
#include "game/progress/HistoryRepair.h"
#include "game/progress/SaveFile.h"
#include "game/story/ReviewBlocks.h"
#include "game/story/StoryError.h"
#include "game/story/StoryReader.h"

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

const engine::Guid& Game::reviewBlock1 = ReviewBlocks::reviewBlock1;
const engine::Guid& Game::reviewBlock2 = ReviewBlocks::reviewBlock2;
const engine::Guid& Game::reviewBlock3 = ReviewBlocks::reviewBlock3;
const engine::Guid& Game::reviewBlock4 = ReviewBlocks::reviewBlock4;
const engine::Guid& Game::reviewBlock5 = ReviewBlocks::reviewBlock5;
const engine::Guid& Game::reviewBlock6 = ReviewBlocks::reviewBlock6;
const engine::Guid& Game::reviewBlock7 = ReviewBlocks::reviewBlock7;
const engine::Guid& Game::reviewBlock = ReviewBlocks::reviewBlock;

// A copy of the controller would be a second controller: copies keep only the scene settings.
Game::Game(const Game& other)
    : ComponentBase(other), Splash(other.Splash), Tittle1(other.Tittle1), Tittle2(other.Tittle2),
      Content(other.Content), Scroll(other.Scroll), ScrollBar(other.ScrollBar), TextItem(other.TextItem),
      SelectItem(other.SelectItem), WaitItem(other.WaitItem), FinalItem(other.FinalItem),
      TrailItem(other.TrailItem), ComicsItem(other.ComicsItem), Music(other.Music),
      MessageSound(other.MessageSound), ButtonSound(other.ButtonSound), OpenSettings(other.OpenSettings),
      CloseSettings(other.CloseSettings), Settings(other.Settings), MusicButton(other.MusicButton),
      SoundButton(other.SoundButton), RateButton(other.RateButton), LanguageButton(other.LanguageButton),
      Language(other.Language), EnglishLanguage(other.EnglishLanguage), RussianLanguage(other.RussianLanguage),
      Cheats(other.Cheats), CheatsCrashButton(other.CheatsCrashButton), CloseCheats(other.CloseCheats) {}

Game::~Game() {
    if (instance == this) instance = nullptr;
}

// ---- creation ---------------------------------------------------------------------------

void Game::Awake() {
    player = PlayerData();
    engine::Application::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    canvasTransform = rectTransform();
    splashTransfrom = Splash ? Splash->rectTransform() : nullptr;
    tittleTransform1 = Tittle1 ? Tittle1->rectTransform() : nullptr;
    tittleTransform2 = Tittle2 ? Tittle2->rectTransform() : nullptr;
    WireButtons();
    FindChildImages();
    engine::Application::SetTargetFrameRate(60);
    engine::Application::SetMultiTouchEnabled(false);
    instance = this;
}

void Game::WireButtons() {
    auto wire = [this](Ref<engine::Button>& button, void (Game::*handler)()) {
        if (button) button->onClick.AddListener([this, handler] { (this->*handler)(); });
    };
    wire(OpenSettings, &Game::OnOpenSettings);
    wire(CloseSettings, &Game::OnCloseSettings);
    wire(MusicButton, &Game::OnMusicClick);
    wire(SoundButton, &Game::OnSoundClick);
    wire(RateButton, &Game::OnRateClick);
    wire(CheatsCrashButton, &Game::OnCheatsCrashClick);
    wire(CloseCheats, &Game::OnCloseCheats);
    wire(EnglishLanguage, &Game::OnEnglishLanguage);
    wire(RussianLanguage, &Game::OnRussianLanguage);
    wire(LanguageButton, &Game::OnLanguage);
}

void Game::FindChildImages() {
    auto imageOf = [](Ref<engine::Button>& button, const char* child) -> engine::Image* {
        if (!button) return nullptr;
        engine::GameObject* o = button->gameObject()->Find(child);
        return o ? o->GetComponent<engine::Image>() : nullptr;
    };
    musicOnImage = imageOf(MusicButton, "On");
    musicOffImage = imageOf(MusicButton, "Off");
    soundOnImage = imageOf(SoundButton, "On");
    soundOffImage = imageOf(SoundButton, "Off");
}

// ---- first frame ------------------------------------------------------------------------

void Game::Start() {
    Load();
    if (!loadError.empty()) return; // a broken story stops the first-frame routine here
    SetSplashColor({0, 0, 0, 1});
    SetTittleColor(2, {1, 1, 1, 0});
    SetTittleColor(1, {1, 1, 1, 0});
    GameAction = std::make_unique<Delay>(1.0f, std::make_unique<FadeOutBlack>());
    if (showComics) {
        std::vector<std::string> languages = GetLanguages();
        const std::string& system = engine::Application::systemLanguage();
        if (std::find(languages.begin(), languages.end(), system) != languages.end()) {
            player.Language = system;
            SetCurrentLanguage(system);
            PlayMusic();
            ShowComics(1);
            GameAction = std::make_unique<WaitForComics>(std::make_unique<FadeOutBlack>());
        } else {
            if (Language) Language->blocksRaycasts = true;
            GameAction = std::make_unique<WaitForLanguage>(
                std::make_unique<WaitForComics>(std::make_unique<FadeOutBlack>()));
        }
        showComics = false;
        return;
    }
    ApplyStartLanguage();
}

void Game::ApplyStartLanguage() {
    std::vector<std::string> languages = GetLanguages();
    if (std::find(languages.begin(), languages.end(), player.Language) != languages.end()) return;
    player.Language = "Russian";
    SetCurrentLanguage("Russian");
}

void Game::Load() {
    if (blocks.empty()) {
        ReadStory();
        if (!loadError.empty()) return;
    }
    if (!StartAtBlock.IsEmpty()) {
        if (!blocks.count(StartAtBlock)) {
            loadError = "--start-at: the story has no block " + StartAtBlock.ToString();
            return;
        }
        ResetPlayer();
        player.History = {StartAtBlock};
    } else {
        RestorePlayer();
    }
    currentBlock = &blocks.at(player.History.back());
}

void Game::ReadStory() {
    std::filesystem::path path = engine::Resources::PathOf("data");
    std::optional<std::string> text = engine::Resources::LoadText("data");
    if (!text) {
        loadError = path.string() + ": cannot read the story script";
        return;
    }
    try {
        StoryScript script = StoryReader::ReadWithReviewBlocks(*text, path.string());
        blocks = std::move(script.Blocks);
        mainBlock = script.MainBlock;
    } catch (const StoryError& e) {
        loadError = e.what();
        blocks.clear();
        return;
    }
    if (mainBlock.IsEmpty()) {
        loadError = path.string() + ": the story script has no block";
        blocks.clear();
    }
}

void Game::RestorePlayer() {
    SaveFile file(engine::Application::persistentDataPath());
    LoadResult loaded = file.Load();
    if (loaded.Status == LoadStatus::Unreadable)
        std::fprintf(stderr, "relay: %s; starting a new story%s\n", loaded.Error.c_str(),
                     loaded.KeptAside ? " (the old file is kept beside it as save.dat.unreadable)" : "");
    if (!loaded.Player || loaded.Player->History.empty()) {
        ResetPlayer();
        return;
    }
    player = std::move(*loaded.Player);
    RepairHistoryOrReset(file);
}

// A save written against an earlier script may name blocks this script no longer has, or
// steps that no longer lead where they did. The longest sound beginning of the history is kept,
// and the file as it was is kept aside, so nothing of the player's is lost.
void Game::RepairHistoryOrReset(const SaveFile& file) {
    auto exists = [this](const Guid& g) { return blocks.count(g) > 0; };
    auto canLeadTo = [this](const Guid& from, const Guid& to) { return CanLeadTo(from, to); };
    HistoryRepairStatus repair = RepairHistory(player, exists, canLeadTo);
    if (repair == HistoryRepairStatus::Unchanged) return;
    std::error_code ec;
    std::filesystem::copy_file(file.Path(), file.UnreadablePath(), std::filesystem::copy_options::overwrite_existing, ec);
    if (repair == HistoryRepairStatus::Emptied) {
        std::fprintf(stderr, "relay: the saved story does not fit this script; starting a new story\n");
        ResetPlayer();
        return;
    }
    std::fprintf(stderr, "relay: the saved story was cut back to the part this script still has\n");
}

// Whether the story can go from one block straight to another: by an answer of its choice, into
// the review branch from a story block, or out of the branch to the block it was entered for.
bool Game::CanLeadTo(const Guid& from, const Guid& to) const {
    const Block& block = blocks.at(from);
    if (block.Count() > 0) {
        const BlockItem& last = block[block.Count() - 1];
        if (last.Type() == BlockItemType::Select && (last.Block1() == to || last.Block2() == to)) return true;
    }
    auto review = ReviewBlocks::Guids();
    bool fromReview = std::find(review.begin(), review.end(), from) != review.end();
    if (!fromReview) return to == reviewBlock1;
    bool isExit = from == reviewBlock6 || from == reviewBlock7 || from == reviewBlock;
    return isExit && to == player.BlockAfterReview;
}

void Game::ResetPlayer() {
    player = PlayerData();
    player.History.push_back(mainBlock);
    showComics = true;
}

void Game::Save() {
    SaveResult result = SaveFile(engine::Application::persistentDataPath()).Save(player);
    if (!result.Ok) std::fprintf(stderr, "relay: progress not saved: %s\n", result.Error.c_str());
}

// ---- every frame ------------------------------------------------------------------------

void Game::Update() {
    if (!loadError.empty()) return;
    if (GameAction) {
        GameAction->Update(engine::Time::deltaTime());
        retiredAction.reset();
    }
    CullItems();
    FadePanel(Settings.Get(), settingsTicks);
    FadePanel(Language.Get(), languageTicks);
    ShowSwitch(player.IsMusicEnabled, musicOnImage, musicOffImage, {musicObject});
    ShowSwitch(player.IsSoundEnabled, soundOnImage, soundOffImage, {buttonSoundObject, messageSoundObject});
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) || engine::Input::GetKeyDown(engine::KeyCode::Back))
        engine::Application::MoveToBack();
}

void Game::UpdateGame() {
    UpdateGameTime();
    firstUpdate = false;
}

void Game::UpdateGameTime() { player.AddFrameTime(engine::Time::deltaTime()); }

void Game::CullItems() {
    for (const GameItem& item : items) {
        BaseItem* gui = item.GuiItem();
        if (!gui) continue;
        float y = gui->rectTransform()->screenPosition().y;
        float h = gui->Height();
        gui->gameObject()->SetActive(!(y + h < 0 || y > height));
    }
}

// A panel is open exactly while it blocks input; its opacity follows in 0.35 s, eased.
void Game::FadePanel(engine::CanvasGroup* panel, float& ticks) {
    if (!panel) return;
    float step = engine::Time::deltaTime() / 0.35f;
    ticks = panel->blocksRaycasts ? std::min(1.0f, ticks + step) : std::max(0.0f, ticks - step);
    panel->alpha = Utils::Serp2(ticks);
}

// The switch's "On" and "Off" images and the players it mutes follow the record every frame.
void Game::ShowSwitch(bool isOn, engine::Image* onImage, engine::Image* offImage,
                      std::initializer_list<engine::GameObject*> players) {
    auto setAlpha = [](engine::Image* image, float alpha) {
        if (!image) return;
        engine::Color c = image->color();
        image->SetColor({c.r, c.g, c.b, alpha});
    };
    setAlpha(onImage, isOn ? 1.0f : 0.0f);
    setAlpha(offImage, isOn ? 0.0f : 1.0f);
    for (engine::GameObject* o : players)
        if (auto* source = o ? o->GetComponent<engine::AudioSource>() : nullptr) source->SetMute(!isOn);
}

void Game::OnApplicationFocus(bool hasFocus) {
    if (hasFocus || firstUpdate) return;
    Save();
}

void Game::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// ---- language ---------------------------------------------------------------------------

void Game::ChooseLanguage(const std::string& language) {
    PlayButtonSound();
    player.Language = language;
    SetCurrentLanguage(language);
    if (Language) Language->blocksRaycasts = false;
}

void Game::OnEnglishLanguage() { ChooseLanguage("English"); }
void Game::OnRussianLanguage() { ChooseLanguage("Russian"); }

void Game::OnLanguage() {
    PlayButtonSound();
    std::vector<std::string> languages = GetLanguages();
    if (languages.empty()) return;
    auto it = std::find(languages.begin(), languages.end(), CurrentLanguage());
    long position = it == languages.end() ? -1 : static_cast<long>(it - languages.begin());
    const std::string& next = languages[static_cast<size_t>(position + 1) % languages.size()];
    player.Language = next;
    SetCurrentLanguage(next);
}

// ---- settings, sound and rating ---------------------------------------------------------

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

engine::GameObject* Game::CopyUnderGame(const Ref<engine::GameObject>& prefab) {
    if (!prefab || !gameObject()->scene()) return nullptr;
    return gameObject()->scene()->Instantiate(*prefab, gameObject());
}

void Game::ShowComics(int index) {
    engine::GameObject* viewer = CopyUnderGame(ComicsItem);
    if (!viewer) return;
    if (auto* comics = viewer->GetComponent<Comics>()) {
        comics->ComicsIndex = index;
        comics->CanvasTransform = canvasTransform;
    }
}

void Game::PlayMusic() {
    if (!musicObject) musicObject = CopyUnderGame(Music);
}

void Game::PlayButtonSound() {
    if (!buttonSoundObject) buttonSoundObject = CopyUnderGame(ButtonSound);
    if (buttonSoundObject)
        if (auto* source = buttonSoundObject->GetComponent<engine::AudioSource>()) source->Play();
}

// ---- helpers for the steps and items ----------------------------------------------------

engine::GameObject* Game::Template(const BlockItem& item) {
    Game* g = instance;
    if (!g) return nullptr;
    switch (item.Type()) {
    case BlockItemType::Unknown: return g->FinalItem.Get();
    case BlockItemType::Text: return g->TextItem.Get();
    case BlockItemType::Select: return g->SelectItem.Get();
    case BlockItemType::Wait: return g->WaitItem.Get();
    }
    return nullptr;
}

void Game::SetGameAction(std::unique_ptr<game::GameAction> next) {
    retiredAction = std::move(GameAction);
    GameAction = std::move(next);
}

void Game::SetSplashColor(engine::Color color) {
    if (Splash) Splash->SetColor(color);
}

void Game::SetSplashRaycastTarget(bool value) {
    if (Splash) Splash->raycastTarget = value;
}

engine::RectTransform* Game::TittleTransform(int which) const { return which == 1 ? tittleTransform1 : tittleTransform2; }

float Game::TittleX(int which) const {
    engine::RectTransform* t = TittleTransform(which);
    return t ? t->anchoredPosition().x : 0;
}

void Game::SetTittleX(int which, float x) {
    if (engine::RectTransform* t = TittleTransform(which)) t->SetAnchoredPosition({x, t->anchoredPosition().y});
}

void Game::SetTittleColor(int which, engine::Color color) {
    Ref<engine::Image>& image = which == 1 ? Tittle1 : Tittle2;
    if (image) image->SetColor(color);
}

bool Game::IsLanguagePanelBlocking() const { return Language && Language->blocksRaycasts; }

void Game::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Reference("Splash", Splash);
    v.Reference("Tittle1", Tittle1);
    v.Reference("Tittle2", Tittle2);
    v.Reference("Content", Content);
    v.Reference("Scroll", Scroll);
    v.Reference("ScrollBar", ScrollBar);
    v.Reference("TextItem", TextItem);
    v.Reference("SelectItem", SelectItem);
    v.Reference("WaitItem", WaitItem);
    v.Reference("FinalItem", FinalItem);
    v.Reference("TrailItem", TrailItem);
    v.Reference("ComicsItem", ComicsItem);
    v.Reference("Music", Music);
    v.Reference("MessageSound", MessageSound);
    v.Reference("ButtonSound", ButtonSound);
    v.Reference("OpenSettings", OpenSettings);
    v.Reference("CloseSettings", CloseSettings);
    v.Reference("Settings", Settings);
    v.Reference("MusicButton", MusicButton);
    v.Reference("SoundButton", SoundButton);
    v.Reference("RateButton", RateButton);
    v.Reference("LanguageButton", LanguageButton);
    v.Reference("Language", Language);
    v.Reference("EnglishLanguage", EnglishLanguage);
    v.Reference("RussianLanguage", RussianLanguage);
    v.Reference("Cheats", Cheats);
    v.Reference("CheatsCrashButton", CheatsCrashButton);
    v.Reference("CloseCheats", CloseCheats);
    v.Method("OnSettingsCaptionClick", [this] { OnSettingsCaptionClick(); });
    v.Method("OnEnglishLanguage", [this] { OnEnglishLanguage(); });
    v.Method("OnRussianLanguage", [this] { OnRussianLanguage(); });
    v.Method("OnLanguage", [this] { OnLanguage(); });
}

} // namespace game
