// relaytool builtins: prints what the game builds in code rather than reads from the script, as
// JSON: the answer count at which the review conversation opens, its blocks with their steps
// (which of them end the branch, which opens the store page), and the endings that open a comic
// set. tools/check_story.py reads it, so the rules live in one place.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Command.h"
#include "StepJson.h"
#include "StoryInput.h"
#include "game/story/ComicEndings.h"
#include "game/story/ReviewBlocks.h"
#include "game/story/StoryWalk.h"

namespace {

using Json = nlohmann::ordered_json;

Json ReviewJson() {
    std::map<engine::Guid, game::Block> blocks;
    game::ReviewBlocks::AddAll(blocks);
    Json review = Json::array();
    for (const engine::Guid& guid : game::ReviewBlocks::Guids()) {
        Json steps = Json::array();
        for (const game::BlockItem& step : blocks.at(guid)) steps.push_back(relaytool::StepJson(step));
        review.push_back({{"Guid", guid.ToString()},
                          {"IsFirst", guid == game::ReviewBlocks::reviewBlock1},
                          {"IsExit", game::ReviewBlocks::IsExit(guid)},
                          {"IsRating", guid == game::ReviewBlocks::reviewBlock},
                          {"Items", std::move(steps)}});
    }
    return review;
}

Json ComicEndingsJson() {
    const char* names[] = {"win2Block1", "win2Block2", "win3Block1", "win3Block2"};
    Json endings = Json::array();
    std::vector<engine::Guid> guids = game::ComicEndings::Guids();
    for (size_t i = 0; i < guids.size(); ++i)
        endings.push_back({{"Name", names[i]},
                           {"Guid", guids[i].ToString()},
                           {"ComicSet", game::ComicEndings::ComicSetOf(guids[i])}});
    return endings;
}

int RunBuiltins(const std::vector<std::string>& args) {
    if (!args.empty()) return relaytool::Fail("builtins", "unknown option '" + args.front() + "'");
    Json json{{"ReviewIndex", game::StoryWalk::ReviewIndex},
              {"ReviewBlocks", ReviewJson()},
              {"ComicEndings", ComicEndingsJson()}};
    std::string text = json.dump(2) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

const relaytool::CommandRegistration registration(
    "builtins", "builtins   print the review conversation and comic endings built into the game, as JSON",
    RunBuiltins);

} // namespace
