/*
 * Joins the program around the game to the game's own classes: it registers components, hands over
 * settings and the loaded story, answers questions about the running game and writes its state
 * dump. The setup functions store into static or singleton state and so need no game to exist. The
 * questions look up Game::Instance() on each call and give a neutral answer, such as zero, null or
 * empty text, when there is none.
 */
#include "GameBridge.h"

#include "FeedDump.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Button.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ObjectTreeDump.h"
#include "game/app/Game.h"
#include "game/comics/Comics.h"
#include "game/effects/Gradient.h"
#include "game/effects/Trail.h"
#include "game/items/FinalItem.h"
#include "game/items/MessageBubble.h"
#include "game/items/SelectItem.h"
#include "game/items/TextItem.h"
#include "game/items/WaitItem.h"
#include "game/settings/Language.h"
#include "game/settings/AnalyticsStart.h"
#include "game/settings/LocalizeText.h"
#include "game/story/StoryLoad.h"

namespace relay {

namespace {
// Finds the object a Game field named `name` refers to.
class FieldFinder final : public engine::FieldVisitor {
public:
    explicit FieldFinder(const std::string& name) : name(name) {}
    // Called for the references that Game::Describe reports; the names are compared by content,
    // and a later match would replace an earlier one.
    void Reference(const char* field, engine::RefBase& ref) override {
        if (name == field) found = ref.TargetObject();
    }
    engine::GameObject* found = nullptr;

private:
    // Only a reference is kept, so the string must outlive the finder; GameSceneField uses the
    // finder within a single call.
    const std::string& name;
};

// An audio player: whether it exists, is muted and is playing.
nlohmann::json AudioPlayerJson(const engine::GameObject* player) {
    // A missing object and an object without an AudioSource give the same result: all three values
    // false.
    const auto* source = player ? player->GetComponent<engine::AudioSource>() : nullptr;
    return {{"exists", source != nullptr},
            {"muted", source && source->mute()},
            {"playing", source && source->isPlaying()}};
}

// The keys repeat the record's member names letter for letter, so whoever reads the dump must use
// the same spelling, "IsReaTime" included. GUIDs are written as text.
nlohmann::json RecordJson(game::PlayerData& p) {
    nlohmann::json history = nlohmann::json::array();
    for (const auto& g : p.History) history.push_back(g.ToString());
    return {{"IsReaTime", p.IsReaTime},
            {"BeginTime", p.BeginTime()},
            {"CurrentIndex", p.CurrentIndex},
            {"TimeDelta", p.TimeDelta},
            {"IsWait", p.IsWait},
            {"History", history},
            {"IsMusicEnabled", p.IsMusicEnabled},
            {"IsSoundEnabled", p.IsSoundEnabled},
            {"ScrollToItem", p.ScrollToItem},
            {"Language", p.Language},
            {"BlockAfterReview", p.BlockAfterReview.ToString()}};
}
} // namespace

void RegisterGameComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<game::Game>();
    registry.Register<game::LocalizeText>();
    registry.Register<game::AnalyticsStart>();
    registry.Register<game::Comics>();
    registry.Register<game::Gradient>();
    registry.Register<game::TextItem>();
    registry.Register<game::SelectItem>();
    registry.Register<game::WaitItem>();
    registry.Register<game::FinalItem>();
    registry.Register<game::Trail>();
    registry.Register<game::MessageBubble>();
}

void ConfigureGame(const std::string& startAtGuid, const std::string& storeAddress,
                   const std::filesystem::path& watchedTerms) {
    // Text that is not a GUID becomes a default Guid without an error here; for the command line,
    // ParseAppOptions has already refused it with a message.
    game::Game::StartAtBlock = engine::Guid::Parse(startAtGuid).value_or(engine::Guid());
    game::SettingsPanel::StoreAddress = storeAddress;
    game::Game::WatchedTerms = watchedTerms;
}

std::string LoadTermsAndStory(const std::filesystem::path& terms, const std::filesystem::path& script) {
    // Cleared first, so that a load that fails does not leave the story of an earlier call in
    // place.
    game::Game::Preloaded.reset();
    // The table is moved into the Localization singleton, not copied. The optional is dereferenced
    // without a test, so the loader must pass a filled one.
    game::StoryLoadResult loaded = game::StoryLoad::Run(script, terms, [](std::optional<engine::TermTable>& table) {
        engine::Localization::Instance().SetTermTable(std::move(*table));
        return true;
    });
    // An unreadable term file ends the load before any warning is printed. Warnings go to standard
    // error and do not fail the load; a fault in the terms does.
    if (!loaded.IsTermsRead)
        return loaded.TermsReadFault.empty() ? terms.string() + ": cannot read the term table" : loaded.TermsReadFault;
    for (const std::string& warning : loaded.TermsWarnings) std::fprintf(stderr, "relay: warning: %s\n", warning.c_str());
    if (!loaded.TermsFault.empty()) return loaded.TermsFault;
    // A script that is absent or not timed is no error for this function: it still returns empty
    // text, and Preloaded simply stays unset. The path is stored beside the script so that the two
    // stay together.
    if (loaded.Script && loaded.IsTimed) game::Game::Preloaded = game::Game::PreloadedStory{script, std::move(*loaded.Script)};
    return {};
}

int GameReloadCount() {
    game::Game* g = game::Game::Instance();
    // Zero means either no reload so far or no game at all.
    return g ? g->ReloadCount() : 0;
}

bool GameWaitForReload(std::chrono::milliseconds timeout) {
    game::Game* g = game::Game::Instance();
    // Without a game this returns false at once and does not wait out the timeout.
    return g && g->WaitForStoryReload(timeout);
}

std::string GameLoadError() {
    game::Game* g = game::Game::Instance();
    // Empty text also comes back when no game exists, so it does not prove that one has loaded.
    return g ? g->LoadError() : std::string();
}

std::string GameLastSaveError() {
    game::Game* g = game::Game::Instance();
    return g ? g->LastSaveError() : std::string();
}

engine::GameObject* GameSceneField(const std::string& name) {
    game::Game* g = game::Game::Instance();
    if (!g) return nullptr;
    // The result is null when there is no game, when no reported field has this name, or when the
    // field refers to nothing.
    FieldFinder finder(name);
    g->Describe(finder);
    return finder.found;
}

// The newest choice that still waits for an answer, or the choice at a feed index (which may be
// answered: at an ending it can be answered again).
engine::GameObject* GameAnswerButton(int which, std::optional<int> index, std::string& error) {
    game::Game* g = game::Game::Instance();
    if (!g) {
        error = "no game in the scene";
        return nullptr;
    }
    const auto& items = g->Items();
    const game::SelectItem* choice = nullptr;
    if (index) {
        // The sign is tested before the cast to an unsigned type. With three items, 0 to 2 pass,
        // while -1 and 3 get the message with the feed's size.
        if (*index < 0 || static_cast<size_t>(*index) >= items.size()) {
            error = "no feed item " + std::to_string(*index) + " (the feed has " + std::to_string(items.size()) + ")";
            return nullptr;
        }
        const game::BaseItem* gui = items[static_cast<size_t>(*index)].GuiItem();
        // Tested before the cast below, because a null item would otherwise be reported as not
        // being a choice.
        if (!gui) {
            error = "feed item " + std::to_string(*index) + " is not made yet (the feed is filling)";
            return nullptr;
        }
        choice = dynamic_cast<const game::SelectItem*>(gui);
        if (!choice) {
            error = "feed item " + std::to_string(*index) + " is not a choice";
            return nullptr;
        }
    } else {
        // Goes from the newest item back and stops at the first choice with Selected() 0. If items
        // 2 and 5 are choices and 5 is answered, 2 is taken. Items not made yet are passed over,
        // since dynamic_cast of null gives null.
        for (auto it = items.rbegin(); it != items.rend() && !choice; ++it)
            if (auto* c = dynamic_cast<const game::SelectItem*>(it->GuiItem()); c && c->Selected() == 0) choice = c;
        if (!choice) {
            error = "no choice in the feed waits for an answer";
            return nullptr;
        }
    }
    // Holds for both ways of finding the choice, so even the newest waiting one is refused while
    // it is inactive.
    if (!choice->gameObject()->activeInHierarchy()) {
        error = "the choice is off screen; scroll to it first (items off screen do not take presses)";
        return nullptr;
    }
    engine::Button* button = choice->SelectButton(which);
    if (!button) {
        error = "the choice has no answer button " + std::to_string(which);
        return nullptr;
    }
    return button->gameObject();
}

void AddGameDump(engine::ObjectTreeDump& dump) {
    game::Game* g = game::Game::Instance();
    // The dump then has no "Player" or "Game" entry at all, rather than empty ones.
    if (!g) return;
    // The replace handler puts a substitute character where a text holds invalid UTF-8; the
    // default handler would throw and lose the whole dump. An indent of -1 keeps the entry on one
    // line.
    dump.AddEntry("Player", RecordJson(g->Player()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    nlohmann::json state = {
        {"GameAction", g->GameAction ? g->GameAction->Name() : ""},
        {"GameActionTicks", g->GameAction ? g->GameAction->Ticks() : 0.0f},
        {"isWait", g->IsWaiting()},
        {"firstUpdate", g->IsFirstUpdate()},
        {"CurrentBlock", g->CurrentBlock() ? g->CurrentBlock()->Guid.ToString() : ""},
        {"MainBlock", g->MainBlock().ToString()},
        {"BlockCount", g->Blocks().size()},
        {"ItemCount", g->Items().size()},
        {"CurrentLanguage", game::Game::CurrentLanguage()},
        {"ReloadCount", g->ReloadCount()},
        {"ReloadFault", g->ReloadFault()},
        {"SaveError", g->LastSaveError()},
        {"SaveNotice", g->Notice().ShownText()},
        {"IsComicsVisible", game::Comics::IsComicsVisible},
        {"musicObject", AudioPlayerJson(g->MusicPlayer())},
        {"buttonSoundObject", AudioPlayerJson(g->ButtonSoundPlayer())},
        {"messageSoundObject", AudioPlayerJson(g->MessageSoundPlayer())}};
    // Merges the feed's keys into the top level of the same object. A key used in both places
    // would take the feed's value, so new names must differ between the two.
    state.update(FeedJson(*g));
    dump.AddEntry("Game", state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The flag is static: it can be set before a game exists and stays until it is set again or
// ResetGameStatics clears it.
void SetGameSavesInBackground(bool isInBackground) { game::GameRecord::IsSavedInBackground = isInBackground; }

// Clears state that would otherwise carry over from one game to the next in the same process. What
// ConfigureGame and LoadTermsAndStory set is left as it is.
void ResetGameStatics() {
    game::GameRecord::IsSavedInBackground = false;
    game::Comics::IsComicsVisible = false;
    game::Language::RemoveAllHandlersForTesting();
}

} // namespace relay
