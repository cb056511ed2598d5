// Game's language handlers: the first-run language panel, the settings' language switch and the
// language a restored record starts with.
#include <algorithm>

#include "game/app/Game.h"

namespace game {

// A recorded language that is no longer enabled is replaced in the record and in the service
// together, so the two agree.
void Game::ApplyStartLanguage() {
    std::vector<std::string> languages = GetLanguages();
    if (std::find(languages.begin(), languages.end(), player.Language) != languages.end()) return;
    player.Language = "Russian";
    SetCurrentLanguage("Russian");
}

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
    // A current language missing from the list counts as -1, so the next one is the first entry.
    // With two languages, position 1 gives 2 % 2 = 0 and wraps round; the empty list has already
    // returned, so the division is never by zero.
    long position = it == languages.end() ? -1 : static_cast<long>(it - languages.begin());
    const std::string& next = languages[static_cast<size_t>(position + 1) % languages.size()];
    player.Language = next;
    SetCurrentLanguage(next);
    UpdateGui(false);
}

} // namespace game
