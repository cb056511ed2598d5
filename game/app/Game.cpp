#include "game/app/Game.h"

// The controller's lifecycle: creation, the first frame and every frame, and the story and
// record it starts from. Its handlers for the keys, the settings, the language, the comics and
// the live reload are defined beside the part of the game they belong to.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/app/Delay.h"
#include "game/app/FadeOutBlack.h"
#include "game/app/WaitForComics.h"
#include "game/app/WaitForLanguage.h"
#include "game/comics/Comics.h"
#include "game/effects/Trail.h"
#include "game/items/BaseItem.h"
#include "engine/localization/Localization.h"
#include "game/progress/StoryReload.h"
#include "game/story/StoryError.h"
#include "game/story/StoryReader.h"

namespace game {

namespace {
// The splash picture's aspect ratio, 2048 : 1151; it always covers the screen.
constexpr float SplashWidth = 2048.0f;
constexpr float SplashHeight = 1151.0f;
} // namespace

Game::Game() = default;

// A copy of the controller would be a second controller: copies keep only the scene settings.
Game::Game(const Game& other) : ComponentBase(other), GameScene(other) {}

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
    record = std::make_unique<GameRecord>(engine::Application::persistentDataPath(), *gameObject());
    endings = std::make_unique<EndingsFound>(engine::Application::persistentDataPath());
    endings->Load();
    endingsPanel = std::make_unique<EndingsPanel>(
        *this, *endings, blocks, EndingsPanel::Signals{[this] { PlayButtonSound(); }, [this](int index) { ShowComics(index); }});
    endingsPanel->Wire();
    settings.Wire(engine::Application::persistentDataPath());
    newMessages.Wire();
    WireItemContext();
    engine::Application::SetTargetFrameRate(60);
    engine::Application::SetMultiTouchEnabled(false);
    instance = this;
}

// What the feed's items read and the signals they raise.
void Game::WireItemContext() {
    itemContext.Content = Content.Get();
    itemContext.Now = [this] { return player.Now(); };
    itemContext.IsEnd = [this] { return IsEnd(); };
    itemContext.OnAnswer = [this](const BlockItem& choice, int which) { return Select(choice, which); };
    itemContext.OnOpenComics = [this](int index) { ShowComics(index); };
    itemContext.OnEndingShown = [this](const Guid& block) { endings->Add(block); };
    itemContext.EndingsCount = [this] { return std::pair{endings->CountIn(blocks), EndingsFound::EndingsIn(blocks)}; };
}

SettingsPanel::Signals Game::SettingsSignals() {
    return {[this] { Save(); }, [this] { PlayButtonSound(); }, [this] { UpdateGui(false); }};
}

Progression::Signals Game::ProgressionSignals() {
    return {[this] { Save(); }, [this] { Rate(); }, [this] { PlayButtonSound(); }, [this] { PlayNewMessageSound(); },
            [this](bool soft) { UpdateGui(soft); }};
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
        PrepareOpeningComic();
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
    settings.ApplyStartLanguage();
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
    RebuildFeed();
}

void Game::RestorePlayer() {
    if (!record->Restore(player, blocks, mainBlock)) showComics = true;
}

// The feed as the record describes it, built item by item as in play, each in its final state.
// Nothing sounds.
void Game::RebuildFeed() {
    progression.Restore(record->PositionOf(player));
    UpdateGui(false);
    ScrollToItem(player.ScrollToItem);
    // A view back at the end of the feed follows what comes next, as it did before leaving,
    // whether or not the window is told it has the focus again.
    if (feed.IsAtEnd()) player.ScrollToItem = -1;
    newMessages.Restore(player.ScrollToItem);
}

void Game::ResetPlayer() {
    player = GameRecord::FreshRecord(mainBlock);
    showComics = true;
}

void Game::Save() { record->Save(player, progression.Position().Answers); }

void Game::UpdateGameTime() { player.AddFrameTime(engine::Time::deltaTime()); }

void Game::ReadStory() {
    std::filesystem::path path = engine::Resources::PathOf("data");
    if (Preloaded && Preloaded->File == path) {
        blocks = std::move(Preloaded->Script.Blocks);
        mainBlock = Preloaded->Script.MainBlock;
        Preloaded.reset();
    } else if (!ReadStoryFile(path)) {
        return;
    }
    if (mainBlock.IsEmpty()) {
        loadError = path.string() + ": the story script has no block";
        blocks.clear();
    }
}

bool Game::ReadStoryFile(const std::filesystem::path& path) {
    std::optional<std::string> text = engine::Resources::LoadText("data");
    if (!text) {
        loadError = path.string() + ": cannot read the story script";
        return false;
    }
    try {
        StoryScript script = StoryReader::ReadWithReviewBlocks(*text, path.string());
        blocks = std::move(script.Blocks);
        mainBlock = script.MainBlock;
    } catch (const StoryError& e) {
        loadError = e.what();
        blocks.clear();
        return false;
    }
    return true;
}

// ---- the live reload (relay --watch) ----------------------------------------------------

void Game::StartStoryWatch() {
    if (WatchedTerms.empty() || reload) return;
    reload = std::make_unique<StoryReload>(engine::Resources::PathOf("data"), WatchedTerms, *gameObject());
}

int Game::ReloadCount() const { return reload ? reload->Count() : 0; }

const std::string& Game::ReloadFault() const {
    static const std::string none;
    return reload ? reload->Fault() : none;
}

bool Game::WaitForStoryReload(std::chrono::milliseconds timeout) { return reload && reload->WaitUntilReady(timeout); }

void Game::TakeReloadedStory() {
    if (!reload) return;
    if (std::optional<StoryReading> reading = reload->TakeGoodReading()) UseReloadedStory(*reading);
}

// The new story is taken in whole: the term table, the blocks timed in the current language, the
// player's history fitted with the repair rule, the feed rebuilt; the story goes on.
void Game::UseReloadedStory(StoryReading& reading) {
    engine::Localization::Instance().SetTermTable(std::move(*reading.Terms));
    reload->Retire(std::move(blocks));
    blocks = std::move(reading.Script->Blocks);
    mainBlock = reading.Script->MainBlock;
    // Read on another thread, the steps are timed here, with the table just installed.
    for (auto& [guid, block] : blocks) block.Retime();
    record->FitToStory(player, blocks, mainBlock);
    showComics = false; // the opening comic belongs to the first start only
    feed.StopContentSizeAnimation(); // a shrink animation of the old feed would resize the new one
    RebuildFeed();
    std::fprintf(stderr, "relay: story reloaded, %zu blocks; going on in block %s\n", blocks.size(),
                 player.History.back().ToString().c_str());
}

// ---- every frame ------------------------------------------------------------------------

void Game::Update() {
    if (!loadError.empty()) return;
    TakeReloadedStory();
    UpdateKeys();
    Trail::trailTicks += engine::Time::deltaTime();
    if (canvasTransform) {
        engine::Rect screen = canvasTransform->rect();
        if (screen.width != Width() || screen.height != Height()) UpdateGui(false);
    }
    if (firstUpdate) titleCard.Update();
    if (GameAction) {
        GameAction->Update(engine::Time::deltaTime());
        retiredAction.reset();
    }
    feed.ContinueFill();
    feed.Cull();
    if (!firstUpdate) newMessages.Update(!IsFeedReachable());
    endingFocus.Update(IsEnd());
    record->RefreshNotice();
    settings.Update(musicObject, buttonSoundObject, messageSoundObject);
    endingsPanel->Update();
    TellWhenDue();
}

// Only the conversation on its own keeps time by the story clock alone: its next step, and
// the end of the last step's show time (the trails under it), or nothing but input while the
// player is to answer. The start-up chain, the comic, a toast, the cue's announcement and a
// live reload keep time of their own, and make no promise.
void Game::TellWhenDue() {
    // A feed filling from the end has work in every frame, though nothing on screen moves.
    if (feed.IsFilling()) {
        engine::Application::SetSecondsUntilDue(std::numeric_limits<double>::min());
        return;
    }
    bool conversationAlone = loadError.empty() && !firstUpdate && GameAction &&
                             std::string_view(GameAction->Name()) == "MainAction" && !Comics::IsComicsVisible &&
                             !settings.Toast().IsShown() && !newMessages.IsAnnouncing() && !reload;
    if (!conversationAlone) return;
    engine::Ticks now = player.Now();
    engine::Application::SetSecondsUntilDue(std::min(progression.SecondsUntilDue(), trails.SecondsUntilDue(now)));
}

void Game::UpdateGame() {
    UpdateGameTime();
    UpdateScroll();
    UpdateContentSize();
    UpdateContent();
    UpdateTrails();
    firstUpdate = false;
}

// The screen's size, the splash that covers it, then the feed; trails are made again where the
// next message will stand.
void Game::UpdateGui(bool soft) {
    engine::Rect screen = canvasTransform ? canvasTransform->rect() : engine::Rect{};
    if (splashTransfrom) {
        splashTransfrom->SetWidth(screen.width);
        splashTransfrom->SetHeight(screen.width * SplashHeight * (1.0f / SplashWidth));
        if (splashTransfrom->rect().height < screen.height) {
            splashTransfrom->SetWidth(screen.height * SplashWidth / SplashHeight);
            splashTransfrom->SetHeight(screen.height);
        }
    }
    feed.Layout(screen.width, screen.height, soft);
    trails.Clear();
}

// A tap (not a drag) while the story runs brings the next step forward to now.
void Game::OnPointerUp() {
    if (feed.IsTap()) progression.Hurry();
}

void Game::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) {
        if (wasAtEndOnFocusLost || GetScrollItem() == player.ScrollToItem) {
            player.ScrollToItem = -1;
            if (wasAtEndOnFocusLost) feed.StartFollowScroll();
        }
        wasAtEndOnFocusLost = false;
        return;
    }
    if (firstUpdate) return;
    wasAtEndOnFocusLost = feed.IsAtEnd();
    player.ScrollToItem = GetScrollItem();
    Save();
    // The app may be closing: the record is on disk before this returns.
    record->Flush();
}

void Game::OnDestroy() {
    if (instance == this) instance = nullptr;
}

engine::GameObject* Game::CopyUnderGame(const Ref<engine::GameObject>& prefab) {
    if (!prefab || !gameObject()->scene()) return nullptr;
    return gameObject()->scene()->Instantiate(*prefab, gameObject());
}

void Game::PlayMusic() {
    if (!musicObject) musicObject = CopyUnderGame(Music);
}

void Game::PlayButtonSound() {
    if (!buttonSoundObject) buttonSoundObject = CopyUnderGame(ButtonSound);
    if (buttonSoundObject)
        if (auto* source = buttonSoundObject->GetComponent<engine::AudioSource>()) source->Play();
}

void Game::PlayNewMessageSound() {
    if (!messageSoundObject) messageSoundObject = CopyUnderGame(MessageSound);
    if (messageSoundObject)
        if (auto* source = messageSoundObject->GetComponent<engine::AudioSource>()) source->Play();
}

// ---- helpers for the start-up steps -----------------------------------------------------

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

void Game::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    DescribeScene(v);
    v.Method("OnSettingsCaptionClick", [this] { OnSettingsCaptionClick(); });
    v.Method("OnEnglishLanguage", [this] { OnEnglishLanguage(); });
    v.Method("OnRussianLanguage", [this] { OnRussianLanguage(); });
    v.Method("OnLanguage", [this] { OnLanguage(); });
    v.Method("OnPointerDown", [this] { OnPointerDown(); });
    v.Method("OnPointerUp", [this] { OnPointerUp(); });
}

} // namespace game
