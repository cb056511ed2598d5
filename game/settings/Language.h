#pragma once
// The game's language layer over the localisation service: term lookup in the current language,
// the list of languages, and the current language with a change event. Handlers may be added and
// removed from any thread; they are called, in the order added, on the thread that changed the
// language, outside the lock, so a handler may remove itself or change the language again.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class Language {
public:
    using Handler = std::function<void()>;
    using HandlerId = uint64_t;

    // Text of a term in the current language; empty for an unknown term.
    static std::string GetLocalization(std::string_view key);
    // The enabled languages, in the service's order.
    static std::vector<std::string> GetLanguages();

    static std::string CurrentLanguage();
    // The same value (ordinal comparison) changes nothing and raises nothing; another value is
    // set and then OnLanguageChanged is raised once.
    static void SetCurrentLanguage(const std::string& value);

    static HandlerId AddOnLanguageChanged(Handler handler);
    static void RemoveOnLanguageChanged(HandlerId id);

    // Drops every handler: tests only.
    static void RemoveAllHandlersForTesting();
};

} // namespace game
