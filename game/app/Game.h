#pragma once
// The controller of the conversation: the one component on the root canvas. It keeps the
// lifecycle (creation, the first frame, every frame) and owns the parts, each a class of its own:
// the story's progression (conversation/Progression, over the story model's StoryWalk), the feed
// (conversation/Feed), the trails (effects/Trails), the record on disk (progress/GameRecord), the
// live reload (progress/StoryReload) and the settings panel (settings/SettingsPanel). The parts
// are called down to and signal back up; the operations named here delegate to them. The
// start-up chain's steps reach the controller through Game::Instance().
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Guid.h"
#include "engine/core/Ref.h"
#include "engine/core/Ticks.h"
#include "game/app/GameAction.h"
#include "game/app/GameScene.h"
#include "game/app/TitleCard.h"
#include "game/conversation/EndingFocus.h"
#include "game/conversation/Feed.h"
#include "game/conversation/NewMessagesCue.h"
#include "game/conversation/Progression.h"
#include "game/effects/Trail.h"
#include "game/effects/Trails.h"
#include "game/items/GameItem.h"
#include "game/items/ItemContext.h"
#include "game/progress/EndingsFound.h"
#include "game/progress/GameRecord.h"
#include "game/progress/PlayerData.h"
#include "game/progress/SaveFile.h"
#include "game/progress/SaveNotice.h"
#include "game/settings/Language.h"
#include "game/settings/EndingsPanel.h"
#include "game/settings/SettingsPanel.h"
#include "game/story/Block.h"
#include "game/story/StoryScript.h"

namespace game {

class Trail;
class StoryReload;
struct StoryReading;

class Game final : public engine::ComponentBase<Game, engine::Behaviour>, public GameScene {
public:
    static constexpr const char* StaticTypeName() { return "Game"; }
    using Guid = engine::Guid;
    template <class T>
    using Ref = engine::Ref<T>;

    Game();
    Game(const Game& other);
    ~Game() override;

    static Game* Instance() { return instance; }

    // The current step of the start-up chain; never empty once the first frame has run.
    std::unique_ptr<game::GameAction> GameAction;

    PlayerData& Player() { return player; }
    const PlayerData& Player() const { return player; }
    Block* CurrentBlock() const { return progression.CurrentBlock(); }
    const std::map<Guid, Block>& Blocks() const { return blocks; }
    const Guid& MainBlock() const { return mainBlock; }
    const std::vector<GameItem>& Items() const { return feed.Items(); }
    // A restored long feed still making its older items (Feed::Fill).
    bool IsFeedFilling() const { return feed.IsFilling(); }
    bool IsWaiting() const { return progression.IsWaiting(); }
    // The story's state: history, steps shown, answers (null before the story is read).
    const StoryWalk* Walk() const { return progression.Walk(); }
    bool IsFirstUpdate() const { return firstUpdate; }
    // For play-testing: a fresh record that starts at this block instead of the saved one.
    static inline Guid StartAtBlock;
    // Why loading the story stopped, or empty.
    const std::string& LoadError() const { return loadError; }
    // The story script read at start-up together with the term table (StoryLoad), timed in the
    // start language; the next ReadStory of the same file takes it instead of reading the file.
    // Without one, or for another file, the game reads the script itself.
    struct PreloadedStory {
        std::filesystem::path File;
        StoryScript Script;
    };
    static inline std::optional<PreloadedStory> Preloaded;

    // For authors (`relay --watch`): while the game runs, the story script and this term table
    // are read again when they change on disk (progress/GameReload.cpp). Empty: nothing watched.
    static inline std::filesystem::path WatchedTerms;
    // Changed stories taken in so far, good or broken, and the fault of the last one (empty
    // when it was good: the story in play is the newest).
    int ReloadCount() const;
    const std::string& ReloadFault() const;
    // Blocks until a changed story is ready for the next frame to take in; false after
    // `timeout` or when nothing is watched. For the headless runner, between frames only.
    bool WaitForStoryReload(std::chrono::milliseconds timeout);

    // One step of the running conversation; called every frame by MainAction only.
    void UpdateGame();
    void UpdateGameTime();
    void ResetPlayer();
    // Saves the record. A failed save is told to the player by the save notice, which stays
    // until a later save succeeds; play goes on either way.
    void Save();
    void Load();
    // Why the newest save failed, or empty when it succeeded (or none has run).
    const std::string& LastSaveError() const { return record->LastSaveError(); }
    const SaveNotice& Notice() const { return record->Notice(); }

    // Story progression (conversation/Progression).
    void UpdateContent() { progression.UpdateContent(firstUpdate); }
    // The player gave answer `which` (1 or 2) of the choice step `item`. At an ending it first
    // cuts the feed back to that choice. Returns false, changing nothing, when the answer leads
    // to a block the story does not have.
    bool Select(const game::BlockItem& item, int which) { return progression.Answer(item, which); }
    // The newest item of the feed is an ending.
    bool IsEnd() const { return progression.IsEnd(); }
    void PlayNewMessageSound();

    // Feed layout and scrolling (conversation/Feed).
    void UpdateGui(bool soft);
    void UpdateContentSize() { feed.UpdateContentSize(); }
    void UpdateScroll() { feed.UpdateScroll(); }
    void ScrollToItem(int scrollToItem) { feed.ScrollToItem(scrollToItem); }
    int GetScrollItem() const { return feed.GetScrollItem(); }
    void OnPointerDown() { feed.OnPointerDown(); }
    void OnPointerUp();

    // The keyboard of the desktop window, read once a frame (conversation/GameKeys.cpp).
    void UpdateKeys();
    // Tells the window how long it may rest once nothing on screen moves (Application).
    void TellWhenDue();
    // Nothing covers the feed, so a tap would reach it.
    bool IsFeedReachable() const;

    // Trails at the place of the next message (effects/Trails).
    void UpdateTrails() { trails.Update(IsWaiting(), player.Now()); }
    void AddTrail() { trails.Add(); }
    void DeactiveTrails() { trails.Deactivate(); }
    const std::vector<Ref<Trail>>& Trails() const { return trails.List(); }

    // Read by the state dump and the tests.
    const game::Feed& Feed() const { return feed; }
    const NewMessagesCue& Cue() const { return newMessages; }
    const EndingsFound& EndingsRecord() const { return *endings; }
    const EndingsPanel& EndingsView() const { return *endingsPanel; }
    const game::EndingFocus& Focus() const { return endingFocus; }
    float ContentHeight() const { return feed.ContentHeight(); }
    float ContentPosition() const { return feed.ContentPosition(); }
    float Width() const { return feed.Width(); }
    float Height() const { return feed.Height(); }
    float ScrollTicks() const { return feed.ScrollTicks(); }
    float ScrollBarTicks() const { return feed.ScrollBarTicks(); }
    float ContentSizeTicks() const { return feed.ContentSizeTicks(); }
    size_t RemoveContentCount() const { return feed.RemoveContentCount(); }

    // The language layer (terms, languages, current language and its change event).
    static std::string GetLocalization(std::string_view key) { return game::Language::GetLocalization(key); }
    static std::vector<std::string> GetLanguages() { return game::Language::GetLanguages(); }
    static std::string CurrentLanguage() { return game::Language::CurrentLanguage(); }
    static void SetCurrentLanguage(const std::string& value) { game::Language::SetCurrentLanguage(value); }
    static game::Language::HandlerId AddOnLanguageChanged(game::Language::Handler handler) {
        return game::Language::AddOnLanguageChanged(std::move(handler));
    }
    static void RemoveOnLanguageChanged(game::Language::HandlerId id) { game::Language::RemoveOnLanguageChanged(id); }

    // The settings panel, its switches, the rating link, the language panels and the hidden
    // developer panel (settings/SettingsPanel).
    void OnEnglishLanguage() { settings.OnEnglishLanguage(); }
    void OnRussianLanguage() { settings.OnRussianLanguage(); }
    void OnLanguage() { settings.OnLanguage(); }
    void OnOpenSettings() { settings.OnOpenSettings(); }
    void OnCloseSettings() { settings.OnCloseSettings(); }
    void CloseSettingsEvent() { settings.CloseSettingsEvent(); }
    void Rate() { settings.Rate(); }
    void OnSettingsCaptionClick() { settings.OnSettingsCaptionClick(); }

    // The audio players, made from their templates on first use and kept for the run.
    void PlayMusic();
    // Opens the comics viewer on set `index` (1: the opening; 2 and 3: the good endings).
    void ShowComics(int index);
    void PlayButtonSound();
    engine::GameObject* MusicPlayer() const { return musicObject; }
    engine::GameObject* ButtonSoundPlayer() const { return buttonSoundObject; }
    engine::GameObject* MessageSoundPlayer() const { return messageSoundObject; }

    // The scene template that shows a step of this kind, or null for a kind without one.
    engine::GameObject* Template(const BlockItem& item) const { return feed.Template(item); }

    // Used by the start-up steps.
    void SetGameAction(std::unique_ptr<game::GameAction> next);
    void SetSplashColor(engine::Color color);
    void SetSplashRaycastTarget(bool value);
    float TittleX(int which) const;
    void SetTittleX(int which, float x);
    void SetTittleColor(int which, engine::Color color);
    bool IsLanguagePanelBlocking() const { return settings.IsLanguagePanelBlocking(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;
    void Describe(engine::FieldVisitor& v) override;

private:
    // At load: has textures made for the opening comic's first pictures and the first decoded.
    void PrepareOpeningComic();
    void WireItemContext();
    Progression::Signals ProgressionSignals();
    SettingsPanel::Signals SettingsSignals();
    engine::GameObject* CopyUnderGame(const Ref<engine::GameObject>& prefab);
    void ReadStory();
    bool ReadStoryFile(const std::filesystem::path& path);
    void StartStoryWatch();
    void TakeReloadedStory();
    void UseReloadedStory(StoryReading& reading);
    void RestorePlayer();
    void RebuildFeed();
    void AnswerByKey(int which);
    void OnBackKey();
    bool FocusByKeys();
    void ScrollByKeys();
    engine::RectTransform* TittleTransform(int which) const;

    static inline Game* instance = nullptr;

    engine::RectTransform* canvasTransform = nullptr;
    engine::RectTransform* splashTransfrom = nullptr;
    engine::RectTransform* tittleTransform1 = nullptr;
    engine::RectTransform* tittleTransform2 = nullptr;
    engine::GameObject* musicObject = nullptr;
    engine::GameObject* buttonSoundObject = nullptr;
    engine::GameObject* messageSoundObject = nullptr;

    Guid mainBlock;
    std::map<Guid, Block> blocks;
    PlayerData player;

    // The parts, in the order they depend on each other.
    ItemContext itemContext;
    game::Feed feed{*this, player, itemContext};
    game::Trails trails{TrailItem, feed};
    NewMessagesCue newMessages{*this, feed};
    game::EndingFocus endingFocus{feed};
    TitleCard titleCard{Tittle1, Tittle2};
    Progression progression{blocks, player, feed, trails, ProgressionSignals()};
    std::unique_ptr<GameRecord> record;
    std::unique_ptr<EndingsFound> endings;
    std::unique_ptr<EndingsPanel> endingsPanel;
    SettingsPanel settings{*this, player, SettingsSignals()};
    // A view at the end of the feed when the app lost focus follows new messages again on return.
    bool wasAtEndOnFocusLost = false;

    bool firstUpdate = true;
    bool showComics = false;
    std::string loadError;
    std::unique_ptr<StoryReload> reload;
    // A step that handed over is kept until its Update call has returned.
    std::unique_ptr<game::GameAction> retiredAction;
};

} // namespace game
