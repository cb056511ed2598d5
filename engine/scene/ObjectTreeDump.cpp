/*
 * Writes a scene as indented JSON: a flat "objects" array, filled by walking each root
 * depth-first, followed by the dump's own named entries. Each object gets its built-in fields
 * first and the hooks' fields last. Hook values travel as JSON text in DumpFields and are parsed
 * back just before they join the entry. The ordered JSON type keeps keys in the order they were
 * first added.
 */
#include "engine/scene/ObjectTreeDump.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
using Json = nlohmann::ordered_json;

// Layout values rounded to a thousandth keep the dump readable and stable across builds.
double Rounded(float value) { return std::round(static_cast<double>(value) * 1000.0) / 1000.0; }

// For example, 0.1f widens to about 0.10000000149, becomes 100 after scaling and rounding, and is
// written as 0.1.
Json ColorJson(Color c) { return Json::array({Rounded(c.r), Rounded(c.g), Rounded(c.b), Rounded(c.a)}); }

Json ParseOrKeepAsText(const std::string& text) {
    // With exceptions turned off, a failed parse returns a discarded value, which must be tested
    // for before it is used.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) return Json{{"invalidJson", text}};
    return value;
}

void AddRect(const GameObject& object, Json& entry) {
    const RectTransform* rt = object.rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    entry["rect"] = {{"x", Rounded(r.x)}, {"y", Rounded(r.y)}, {"width", Rounded(r.width)}, {"height", Rounded(r.height)}};
    Vector2 screen = rt->screenPosition();
    entry["screenPosition"] = Json::array({Rounded(screen.x), Rounded(screen.y)});
}

void AddComponentFields(const GameObject& object, Json& entry) {
    Json types = Json::array();
    for (const auto& c : object.Components()) types.push_back(c->TypeName());
    entry["components"] = std::move(types);
    for (const auto& c : object.Components()) {
        if (auto* text = dynamic_cast<const Text*>(c.get())) entry["text"] = text->text();
        // The first graphic's colour is kept, whereas text, sprite and button fields are
        // overwritten by a later component of the same kind.
        if (auto* graphic = dynamic_cast<const Graphic*>(c.get()); graphic && !entry.contains("color"))
            entry["color"] = ColorJson(graphic->color());
        if (auto* image = dynamic_cast<const Image*>(c.get())) entry["sprite"] = image->sprite();
        if (auto* button = dynamic_cast<const Button*>(c.get())) {
            entry["interactable"] = button->interactable();
            entry["clickable"] = button->IsInteractable();
        }
    }
}

void AddHookFields(const GameObject& object, const std::vector<ObjectTreeDump::ObjectHook>& hooks, Json& entry) {
    DumpFields fields;
    for (const auto& hook : hooks) hook(object, fields);
    // Assigning by key lets a hook replace a built-in field such as "alpha"; when a key was added
    // twice, the last value stays.
    for (const auto& [key, text] : fields.Entries()) entry[key] = ParseOrKeepAsText(text);
}

void DumpObject(const GameObject& object, const std::vector<ObjectTreeDump::ObjectHook>& hooks, Json& out) {
    Json entry;
    entry["path"] = object.Path();
    entry["activeSelf"] = object.activeSelf();
    entry["activeInHierarchy"] = object.activeInHierarchy();
    AddRect(object, entry);
    entry["alpha"] = Rounded(CanvasGroup::EffectiveAlpha(&object));
    AddComponentFields(object, entry);
    AddHookFields(object, hooks, entry);
    // Pushed before the recursion, so a parent precedes its children; the entry is moved from and
    // must not be read afterwards.
    out.push_back(std::move(entry));
    for (const auto& child : object.Children()) DumpObject(*child, hooks, out);
}
} // namespace

void DumpFields::Add(const std::string& key, bool value) { entries.emplace_back(key, value ? "true" : "false"); }
void DumpFields::Add(const std::string& key, int64_t value) { entries.emplace_back(key, std::to_string(value)); }
void DumpFields::Add(const std::string& key, double value) {
    // JSON has no form for NaN or infinity, so these become null.
    entries.emplace_back(key, std::isfinite(value) ? Json(value).dump() : "null");
}
void DumpFields::Add(const std::string& key, const std::string& value) {
    entries.emplace_back(key, Json(value).dump(-1, ' ', false, Json::error_handler_t::replace));
}
// Stored unchecked; text that doesn't parse is caught only when the entry is built.
void DumpFields::AddJson(const std::string& key, std::string jsonText) { entries.emplace_back(key, std::move(jsonText)); }

std::string ObjectTreeDump::Write(const Scene& scene) const {
    Json objects = Json::array();
    for (const auto& root : scene.Roots()) DumpObject(*root, hooks, objects);
    Json document;
    document["objects"] = std::move(objects);
    // An entry named "objects" would replace the array set above.
    for (const auto& [name, text] : entries) document[name] = ParseOrKeepAsText(text);
    // Replacement characters keep a damaged UTF-8 text from stopping the dump.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string DumpObjectTree(const Scene& scene) { return ObjectTreeDump().Write(scene); }

} // namespace engine
