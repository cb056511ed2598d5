#include "GameBridge.h"

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ObjectTreeDump.h"
#include "game/app/Game.h"
#include "game/comics/Comics.h"
#include "game/effects/Gradient.h"
#include "game/settings/Language.h"
#include "game/settings/AnalyticsStart.h"
#include "game/settings/LocalizeText.h"

namespace relay {

namespace {
// Finds the object a Game field named `name` refers to.
class FieldFinder final : public engine::FieldVisitor {
public:
    explicit FieldFinder(const std::string& name) : name(name) {}
    void Reference(const char* field, engine::RefBase& ref) override {
        if (name == field) found = ref.TargetObject();
    }
    engine::GameObject* found = nullptr;

private:
    const std::string& name;
};

// An audio player: whether it exists, is muted and is playing.
nlohmann::json AudioPlayerJson(const engine::GameObject* player) {
    const auto* source = player ? player->GetComponent<engine::AudioSource>() : nullptr;
    return {{"exists", source != nullptr},
            {"muted", source && source->mute()},
            {"playing", source && source->isPlaying()}};
}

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
}

void ConfigureGame(const std::string& startAtGuid, const std::string& storeAddress) {
    game::Game::StartAtBlock = engine::Guid::Parse(startAtGuid).value_or(engine::Guid());
    game::Game::StoreAddress = storeAddress;
}

std::string GameLoadError() {
    game::Game* g = game::Game::Instance();
    return g ? g->LoadError() : std::string();
}

engine::GameObject* GameSceneField(const std::string& name) {
    game::Game* g = game::Game::Instance();
    if (!g) return nullptr;
    FieldFinder finder(name);
    g->Describe(finder);
    return finder.found;
}

engine::GameObject* GameAnswerButton(int, std::optional<int>, std::string& error) {
    error = "no choice in the feed to answer";
    return nullptr;
}

void AddGameDump(engine::ObjectTreeDump& dump) {
    game::Game* g = game::Game::Instance();
    if (!g) return;
    dump.AddEntry("Player", RecordJson(g->Player()).dump());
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
        {"IsComicsVisible", game::Comics::IsComicsVisible},
        {"musicObject", AudioPlayerJson(g->MusicPlayer())},
        {"buttonSoundObject", AudioPlayerJson(g->ButtonSoundPlayer())},
        {"messageSoundObject", AudioPlayerJson(g->MessageSoundPlayer())}};
    dump.AddEntry("Game", state.dump());
}

void ResetGameStatics() {
    game::Comics::IsComicsVisible = false;
    game::Language::RemoveAllHandlersForTesting();
}

} // namespace relay
