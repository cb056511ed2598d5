#include "game/app/Game.h"

// The controller's lifecycle: creation, the first frame and every frame. Its other operations
// are defined beside the part of the game they belong to (conversation/, progress/, effects/,
// comics/, settings/).
#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/app/Delay.h"
#include "game/app/FadeOutBlack.h"
#include "game/app/WaitForComics.h"
#include "game/app/WaitForLanguage.h"
#include "game/effects/Trail.h"
#include "game/items/BaseItem.h"
#include "game/progress/ReloadFaultBanner.h"
#include "game/progress/StoryWatch.h"
#include "game/story/ReviewBlocks.h"

namespace game {

const engine::Guid& Game::reviewBlock1 = ReviewBlocks::reviewBlock1;
const engine::Guid& Game::reviewBlock2 = ReviewBlocks::reviewBlock2;
const engine::Guid& Game::reviewBlock3 = ReviewBlocks::reviewBlock3;
const engine::Guid& Game::reviewBlock4 = ReviewBlocks::reviewBlock4;
const engine::Guid& Game::reviewBlock5 = ReviewBlocks::reviewBlock5;
const engine::Guid& Game::reviewBlock6 = ReviewBlocks::reviewBlock6;
const engine::Guid& Game::reviewBlock7 = ReviewBlocks::reviewBlock7;
const engine::Guid& Game::reviewBlock = ReviewBlocks::reviewBlock;

Game::Game() = default;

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
    UpdateGui(false);
    Load();
    if (!loadError.empty()) return; // a broken story stops the first-frame routine here
    StartStoryWatch();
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

// ---- every frame ------------------------------------------------------------------------

void Game::Update() {
    if (!loadError.empty()) return;
    TakeReloadedStory();
    UpdateKeys();
    Trail::trailTicks += engine::Time::deltaTime();
    if (canvasTransform) {
        engine::Rect screen = canvasTransform->rect();
        if (screen.width != width || screen.height != height) UpdateGui(false);
    }
    if (GameAction) {
        GameAction->Update(engine::Time::deltaTime());
        retiredAction.reset();
    }
    CullItems();
    saveNotice.Refresh();
    FadePanel(Settings.Get(), settingsTicks);
    FadePanel(Language.Get(), languageTicks);
    ShowSwitch(player.IsMusicEnabled, musicOnImage, musicOffImage, {musicObject});
    ShowSwitch(player.IsSoundEnabled, soundOnImage, soundOffImage, {buttonSoundObject, messageSoundObject});
}

void Game::UpdateGame() {
    UpdateGameTime();
    UpdateScroll();
    UpdateContentSize();
    UpdateContent();
    UpdateTrails();
    firstUpdate = false;
}

void Game::CullItems() {
    for (const GameItem& item : items) {
        BaseItem* gui = item.GuiItem();
        if (!gui) continue;
        float y = gui->rectTransform()->screenPosition().y;
        float h = gui->Height();
        gui->gameObject()->SetActive(!(y + h < 0 || y > height));
    }
}

void Game::OnDestroy() {
    if (instance == this) instance = nullptr;
}

engine::GameObject* Game::CopyUnderGame(const Ref<engine::GameObject>& prefab) {
    if (!prefab || !gameObject()->scene()) return nullptr;
    return gameObject()->scene()->Instantiate(*prefab, gameObject());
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
    v.Method("OnPointerDown", [this] { OnPointerDown(); });
    v.Method("OnPointerUp", [this] { OnPointerUp(); });
}

} // namespace game
