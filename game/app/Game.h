#pragma once
// The controller of the conversation: the one component on the root canvas that holds the
// story, the player record, the feed and every scene reference the game drives. The engine
// calls it at creation (Awake), at the first frame (Start) and every frame (Update); every
// other part reaches it through Game::Instance().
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
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/app/GameAction.h"
#include "game/effects/Trail.h"
#include "game/items/GameItem.h"
#include "game/progress/PlayerData.h"
#include "game/progress/SaveFile.h"
#include "game/progress/SaveNotice.h"
#include "game/settings/Language.h"
#include "game/story/Block.h"
#include "game/story/StoryScript.h"

namespace game {

class Trail;
class StoryWatch;
class ReloadFaultBanner;
struct StoryReading;

class Game final : public engine::ComponentBase<Game, engine::Behaviour> {
public:
    static constexpr const char* StaticTypeName() { return "Game"; }
    using Guid = engine::Guid;
    template <class T>
    using Ref = engine::Ref<T>;

    Game();
    Game(const Game& other);
    ~Game() override;

    static Game* Instance() { return instance; }

    // The history length at which an answer leads into the review branch.
    static constexpr int reviewIndex = 10;
    static const Guid& reviewBlock1;
    static const Guid& reviewBlock2;
    static const Guid& reviewBlock3;
    static const Guid& reviewBlock4;
    static const Guid& reviewBlock5;
    static const Guid& reviewBlock6;
    static const Guid& reviewBlock7;
    static const Guid& reviewBlock;

    // Scene references, set in the scene file.
    Ref<engine::Image> Splash;
    Ref<engine::Image> Tittle1;
    Ref<engine::Image> Tittle2;
    Ref<engine::RectTransform> Content;
    Ref<engine::ScrollRect> Scroll;
    Ref<engine::CanvasGroup> ScrollBar;
    Ref<engine::GameObject> TextItem;
    Ref<engine::GameObject> SelectItem;
    Ref<engine::GameObject> WaitItem;
    Ref<engine::GameObject> FinalItem;
    Ref<engine::GameObject> TrailItem;
    Ref<engine::GameObject> ComicsItem;
    Ref<engine::GameObject> Music;
    Ref<engine::GameObject> MessageSound;
    Ref<engine::GameObject> ButtonSound;
    Ref<engine::Button> OpenSettings;
    Ref<engine::Button> CloseSettings;
    Ref<engine::CanvasGroup> Settings;
    Ref<engine::Button> MusicButton;
    Ref<engine::Button> SoundButton;
    Ref<engine::Button> RateButton;
    Ref<engine::Button> LanguageButton;
    Ref<engine::CanvasGroup> Language;
    Ref<engine::Button> EnglishLanguage;
    Ref<engine::Button> RussianLanguage;
    Ref<engine::CanvasGroup> Cheats;
    Ref<engine::Button> CheatsCrashButton;
    Ref<engine::Button> CloseCheats;

    // The current step of the start-up chain; never empty once the first frame has run.
    std::unique_ptr<game::GameAction> GameAction;

    PlayerData& Player() { return player; }
    const PlayerData& Player() const { return player; }
    Block* CurrentBlock() const { return currentBlock; }
    const std::map<Guid, Block>& Blocks() const { return blocks; }
    const Guid& MainBlock() const { return mainBlock; }
    const std::vector<GameItem>& Items() const { return items; }
    bool IsWaiting() const { return isWait; }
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
    int ReloadCount() const { return reloadCount; }
    const std::string& ReloadFault() const { return reloadFault; }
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
    const std::string& LastSaveError() const { return lastSaveError; }
    const SaveNotice& Notice() const { return saveNotice; }

    // Story progression (conversation/Progression.cpp).
    void UpdateContent();
    // Makes the item of one step and stacks it under the feed; null for a step without a template.
    GameItem* AddBlock(game::BlockItem& block, engine::Ticks time);
    // The player took the answer that leads to `guid` (item: the choice step; null for the return
    // from the review branch). At an ending it first cuts the feed back to that choice. Returns
    // false, changing nothing, for a block the story does not have.
    bool Select(game::BlockItem* item, const Guid& guid);
    // The newest item of the feed is an ending.
    bool IsEnd() const;
    void PlayNewMessageSound();

    // Feed layout and scrolling (conversation/Feed.cpp).
    void UpdateGui(bool soft);
    void UpdateContentSize();
    void UpdateScroll();
    void ScrollToItem(int scrollToItem);
    int GetScrollItem() const;
    void OnPointerDown();
    void OnPointerUp();

    // The keyboard of the desktop window, read once a frame (conversation/GameKeys.cpp).
    void UpdateKeys();
    // Nothing covers the feed, so a tap would reach it.
    bool IsFeedReachable() const;

    // Trails at the place of the next message (effects/Trails.cpp).
    void UpdateTrails();
    void AddTrail();
    void DeactiveTrails();
    const std::vector<Ref<Trail>>& Trails() const { return trails; }

    // Read by the state dump and the tests.
    float ContentHeight() const;
    float ContentPosition() const;
    float Width() const { return width; }
    float Height() const { return height; }
    float ScrollTicks() const { return scrollTicks; }
    float ScrollBarTicks() const { return scrollBarTicks; }
    float ContentSizeTicks() const { return contentSizeTicks; }
    size_t RemoveContentCount() const { return removeContent.size(); }

    // The language layer (terms, languages, current language and its change event).
    static std::string GetLocalization(std::string_view key) { return game::Language::GetLocalization(key); }
    static std::vector<std::string> GetLanguages() { return game::Language::GetLanguages(); }
    static std::string CurrentLanguage() { return game::Language::CurrentLanguage(); }
    static void SetCurrentLanguage(const std::string& value) { game::Language::SetCurrentLanguage(value); }
    static game::Language::HandlerId AddOnLanguageChanged(game::Language::Handler handler) {
        return game::Language::AddOnLanguageChanged(std::move(handler));
    }
    static void RemoveOnLanguageChanged(game::Language::HandlerId id) { game::Language::RemoveOnLanguageChanged(id); }

    void OnEnglishLanguage();
    void OnRussianLanguage();
    void OnLanguage();

    // The settings panel, its switches, the rating link and the hidden developer panel.
    void OnOpenSettings();
    void OnCloseSettings();
    void CloseSettingsEvent();
    void OnMusicClick();
    void OnSoundClick();
    void OnRateClick();
    void Rate();
    void OnSettingsCaptionClick();
    void OnCheatsCrashClick();
    void OnCloseCheats();

    // The audio players, made from their templates on first use and kept for the run.
    void PlayMusic();
    // Opens the comics viewer on set `index` (1: the opening; 2 and 3: the good endings).
    void ShowComics(int index);
    void PlayButtonSound();
    engine::GameObject* MusicPlayer() const { return musicObject; }
    engine::GameObject* ButtonSoundPlayer() const { return buttonSoundObject; }
    engine::GameObject* MessageSoundPlayer() const { return messageSoundObject; }

    // The store's address for the rating link (the app details page is appended to it).
    static inline std::string StoreAddress = "https://play.google.com";

    // The scene template that shows a step of this kind, or null for a kind without one.
    static engine::GameObject* Template(const BlockItem& item);

    // Used by the start-up steps.
    void SetGameAction(std::unique_ptr<game::GameAction> next);
    void SetSplashColor(engine::Color color);
    void SetSplashRaycastTarget(bool value);
    float TittleX(int which) const;
    void SetTittleX(int which, float x);
    void SetTittleColor(int which, engine::Color color);
    bool IsLanguagePanelBlocking() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;
    void Describe(engine::FieldVisitor& v) override;

private:
    void WireButtons();
    engine::GameObject* CopyUnderGame(const Ref<engine::GameObject>& prefab);
    void FindChildImages();
    void ReadStory();
    bool ReadStoryFile(const std::filesystem::path& path);
    void StartStoryWatch();
    void TakeReloadedStory();
    void ShowReloadFault(const std::string& fault);
    void UseReloadedStory(StoryReading& reading);
    void FitHistoryToStory();
    void RestorePlayer();
    void ReportSaveFailure(const std::string& error, SaveFailure failure);
    void RepairHistoryOrReset(const SaveFile& file);
    bool CanLeadTo(const Guid& from, const Guid& to) const;
    void ApplyStartLanguage();
    void ForgetMissingReturnBlock();
    void RebuildFeed();
    void AddPastBlock(size_t historyIndex);
    void AddShownStepsOfCurrentBlock();
    void ClearFeed();
    void RewindTo(const game::BlockItem* item);
    std::optional<size_t> HistoryEntryOfItem(size_t index) const;
    void EnterReviewHooks(Guid& guid);
    void EnterBlock(const Guid& guid);
    void StartFollowScroll();
    void AnswerByKey(int which);
    void ScrollByKeys();
    void GlideTo(float position);
    void SetContentHeight(float value);
    void SetContentPosition(float value);
    void CullItems();
    static void FadePanel(engine::CanvasGroup* panel, float& ticks);
    static void ShowSwitch(bool isOn, engine::Image* onImage, engine::Image* offImage,
                           std::initializer_list<engine::GameObject*> players);
    void ChooseLanguage(const std::string& language);
    engine::RectTransform* TittleTransform(int which) const;

    static inline Game* instance = nullptr;

    engine::RectTransform* canvasTransform = nullptr;
    engine::RectTransform* splashTransfrom = nullptr;
    engine::RectTransform* tittleTransform1 = nullptr;
    engine::RectTransform* tittleTransform2 = nullptr;
    engine::Image* musicOnImage = nullptr;
    engine::Image* musicOffImage = nullptr;
    engine::Image* soundOnImage = nullptr;
    engine::Image* soundOffImage = nullptr;
    engine::GameObject* musicObject = nullptr;
    engine::GameObject* buttonSoundObject = nullptr;
    engine::GameObject* messageSoundObject = nullptr;

    Guid mainBlock;
    std::map<Guid, Block> blocks;
    Block* currentBlock = nullptr;
    PlayerData player;

    std::vector<GameItem> items;
    bool isWait = false;
    std::vector<Ref<Trail>> trails;
    std::vector<Ref<engine::GameObject>> removeContent;
    float scrollFrom = 0, scrollTo = 0, scrollTicks = 0, scrollBarTicks = 0;
    float contentSizeFrom = 0, contentSizeTo = 0, contentSizeTicks = 10;
    float width = 0, height = 0;
    float clickDownScroll = 0;
    static constexpr float topIndent = 200.0f;
    static constexpr float bottomIndent = 200.0f;

    float settingsTicks = 0, languageTicks = 0;
    int settingsCaptionClicksCount = 0;
    float lastsettingsCaptionClickTime = 0;

    bool firstUpdate = true;
    bool showComics = false;
    std::string loadError;
    std::unique_ptr<StoryWatch> storyWatch;
    std::unique_ptr<ReloadFaultBanner> faultBanner;
    // The story before the last reload: items being taken down this frame still point into it.
    std::map<Guid, Block> retiredBlocks;
    int reloadCount = 0;
    std::string reloadFault;
    std::string lastSaveError;
    SaveNotice saveNotice;
    // A step that handed over is kept until its Update call has returned.
    std::unique_ptr<game::GameAction> retiredAction;
};

} // namespace game
