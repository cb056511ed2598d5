/*
 * Turns one story step into a JSON object that keeps its keys in the order they are added and
 * leaves out the texts and target blocks the step does not have.
 */
#include "StepJson.h"

#include "StoryInput.h"

namespace relaytool {

nlohmann::ordered_json StepJson(const game::BlockItem& step) {
    nlohmann::ordered_json json;
    json["Type"] = TypeName(step.Type());
    if (step.TextID()) json["TextID"] = *step.TextID();
    if (step.Text1ID()) json["Text1ID"] = *step.Text1ID();
    if (step.Text2ID()) json["Text2ID"] = *step.Text2ID();
    if (!step.Block1().IsEmpty()) json["Block1"] = step.Block1().ToString();
    if (!step.Block2().IsEmpty()) json["Block2"] = step.Block2().ToString();
    json["ShowDelay"] = step.ShowDelay;
    // The same delay converted from ticks, so a reader gets both units.
    json["ShowDelayMs"] = step.ShowDelay / engine::TicksPerMillisecond;
    json["AnimationTime"] = step.AnimationTime();
    json["ShowTime"] = step.ShowTime();
    return json;
}

} // namespace relaytool
