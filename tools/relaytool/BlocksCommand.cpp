// relaytool blocks: prints the block table the game would load (the story script's blocks in
// document order, then the review blocks) as JSON, with every step's kind, keys, targets and
// timing in the chosen language.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Command.h"
#include "StepJson.h"
#include "StoryInput.h"
#include "game/story/ReviewBlocks.h"
#include "game/story/StoryError.h"

namespace {

using Json = nlohmann::ordered_json;

int Fail(const std::string& message) { return relaytool::Fail("blocks", message); }

Json BlockJson(const game::Block& block) {
    Json items = Json::array();
    for (const auto& step : block) items.push_back(relaytool::StepJson(step));
    return Json{{"Guid", block.Guid.ToString()}, {"Items", std::move(items)}};
}

int RunBlocks(const std::vector<std::string>& args) {
    relaytool::StoryOptions options;
    std::vector<std::string> rest;
    if (std::string error = relaytool::TakeStoryOptions(args, options, rest); !error.empty()) return Fail(error);
    if (!rest.empty()) return Fail("unknown option '" + rest.front() + "'");
    relaytool::StoryFiles files;
    game::StoryScript story;
    if (std::string error = relaytool::LoadStory(options, files, story); !error.empty()) return Fail(error);

    Json blocks = Json::array();
    for (const engine::Guid& guid : story.DocumentOrder) blocks.push_back(BlockJson(story.Blocks.at(guid)));
    for (const engine::Guid& guid : game::ReviewBlocks::Guids()) blocks.push_back(BlockJson(story.Blocks.at(guid)));
    std::string text = blocks.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

const relaytool::CommandRegistration registration(
    "blocks", "blocks [--story FILE] [--terms FILE] [--language NAME] [--assets DIR]   print the block table as JSON",
    RunBlocks);

} // namespace
