#pragma once
// What the app shell knows of the game: its component types, its scene fields (for the
// scenario's `click NAME`), its answer buttons, its load error and its part of the state dump.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {
class GameObject;
class ObjectTreeDump;
} // namespace engine

namespace relay {

void RegisterGameComponents();
// Settings that the command line hands to the game before its scene is read. A non-empty
// `watchedTerms` turns on the live reload of the story script and that term table.
void ConfigureGame(const std::string& startAtGuid, const std::string& storeAddress,
                   const std::filesystem::path& watchedTerms = {});
// Reads the term table (installed in the localisation service) and the story script at the
// same time; the script is kept for the game's first read of it, timed in the current language.
// The error of a missing or broken table, or empty; a script that cannot be read is left for
// the game to report.
std::string LoadTermsAndStory(const std::filesystem::path& terms, const std::filesystem::path& script);
// Reloads of the watched story taken in so far; waiting (between frames) for the next one.
int GameReloadCount();
bool GameWaitForReload(std::chrono::milliseconds timeout);
// Why the game could not load its story, or empty.
std::string GameLoadError();
// Why the game's newest save failed, or empty.
std::string GameLastSaveError();
// Saves are written on a thread of their own (the window) or at once (headless runs, exact).
void SetGameSavesInBackground(bool isInBackground);
engine::GameObject* GameSceneField(const std::string& name);
engine::GameObject* GameAnswerButton(int which, std::optional<int> index, std::string& error);
void AddGameDump(engine::ObjectTreeDump& dump);
// Resets the game's process-wide state, as a new process would start with.
void ResetGameStatics();

} // namespace relay
