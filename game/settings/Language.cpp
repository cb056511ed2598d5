/*
 * Forwards lookups to the localisation service and adds the change event, whose handlers live in
 * one shared state behind a mutex.
 */
#include "game/settings/Language.h"

#include <mutex>
#include <utility>

#include "engine/localization/Localization.h"

namespace game {

namespace {

struct HandlerEntry {
    Language::HandlerId Id;
    Language::Handler Call;
};

struct LanguageState {
    std::mutex Mutex;
    std::vector<HandlerEntry> Handlers;
    Language::HandlerId NextId = 1;
};

// Built on first use, so code that runs during static initialisation can register handlers too.
LanguageState& State() {
    static LanguageState state;
    return state;
}

} // namespace

std::string Language::GetLocalization(std::string_view key) { return engine::Localization::Instance().Translate(key); }

std::vector<std::string> Language::GetLanguages() { return engine::Localization::Instance().Languages(); }

std::string Language::CurrentLanguage() { return engine::Localization::Instance().CurrentLanguage(); }

void Language::SetCurrentLanguage(const std::string& value) {
    std::vector<HandlerEntry> toCall;
    {
        // Compare and set under the lock so two threads setting the same value raise one event.
        std::lock_guard lock(State().Mutex);
        auto& service = engine::Localization::Instance();
        if (service.CurrentLanguage() == value) return;
        service.SetCurrentLanguage(value);
        toCall = State().Handlers;
    }
    // Runs over the copy with the mutex released, since a handler that came back into this class
    // would otherwise lock it twice. A handler removed during the round is still called in it; one
    // added waits for the next change.
    for (const auto& entry : toCall) entry.Call();
}

Language::HandlerId Language::AddOnLanguageChanged(Handler handler) {
    std::lock_guard lock(State().Mutex);
    // Ids are not reused, even after all handlers are dropped, so removing an old id cannot hit a
    // newer handler.
    HandlerId id = State().NextId++;
    State().Handlers.push_back({id, std::move(handler)});
    return id;
}

void Language::RemoveOnLanguageChanged(HandlerId id) {
    std::lock_guard lock(State().Mutex);
    auto& handlers = State().Handlers;
    std::erase_if(handlers, [id](const HandlerEntry& entry) { return entry.Id == id; });
}

void Language::RemoveAllHandlersForTesting() {
    std::lock_guard lock(State().Mutex);
    State().Handlers.clear();
}

} // namespace game
