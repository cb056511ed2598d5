#pragma once
// What the story commands share: the --story/--terms/--assets/--language options, where the
// files are when they are not given (the asset folder: --assets, else $RELAY_ASSETS, else
// relay::DefaultAssetFolder: "assets" beside the executable or the installed share/relay), and
// the loading of both files the way the game loads them.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/localization/TermTable.h"
#include "game/story/BlockItemType.h"
#include "game/story/StoryScript.h"

namespace relaytool {

struct StoryOptions {
    std::optional<std::filesystem::path> Story;
    std::optional<std::filesystem::path> Terms;
    std::optional<std::filesystem::path> Assets;
    std::optional<std::string> Language;
};

struct StoryFiles {
    std::filesystem::path StoryPath;
    std::filesystem::path TermsPath;
    std::string Script;    // the story script's bytes
    std::string TermsText; // the term table's text
};

// Takes the four story options out of `args`; every other argument is left in `rest`, in order.
// Returns an error message, empty on success.
std::string TakeStoryOptions(const std::vector<std::string>& args, StoryOptions& options, std::vector<std::string>& rest);

// Reads both files. Returns an error message, empty on success.
std::string ReadStoryFiles(const StoryOptions& options, StoryFiles& files);

// Installs the term table in the localisation service and switches to --language if given.
// Returns an error message, empty on success.
std::string UseTerms(const StoryOptions& options, const StoryFiles& files);

// The block table as the game loads it; throws game::StoryError.
game::StoryScript ReadStory(const StoryFiles& files);

// ReadStoryFiles, UseTerms and ReadStory in one, the table read on a second thread while the
// script is read (game::StoryLoad); `files` gets the paths but not the texts. Returns the first
// fault's message as those three would, empty on success.
std::string LoadStory(const StoryOptions& options, StoryFiles& files, game::StoryScript& story);

// The name a step kind has in the script ("Text", "Select", "Wait"; "Unknown" for an ending).
const char* TypeName(game::BlockItemType type);

// Writes "relaytool <command>: <message>" to standard error and returns `status`.
int Fail(const std::string& command, const std::string& message, int status = 1);

} // namespace relaytool
