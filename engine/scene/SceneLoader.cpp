/*
 * Turns scene JSON into game objects and hands them to a Scene, giving faults back as text. Load
 * parses the text, counts the objects, has a SceneBuilder make the tree in its own root list,
 * binds the queued links and then attaches the roots. That order matters: the builder sees the
 * scene as const, so AttachRoots is the first step to change it, after the checks have passed.
 * While building, components queue their links in a list shared with the settings appliers, and
 * template copies duplicate the queued links of their original.
 */
#include "engine/scene/SceneLoader.h"

#include <set>
#include <unordered_set>

#include "engine/core/Scene.h"
#include "engine/io/FileIO.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/detail/JsonValues.h"
#include "engine/scene/detail/ObjectCount.h"
#include "engine/scene/detail/SceneFault.h"
#include "engine/scene/detail/SceneLinks.h"
#include "engine/scene/detail/SettingsApplier.h"
#include "engine/scene/detail/TreeCopy.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
using detail::ChildPointer;
using detail::Fail;
using detail::Json;

using RootList = std::vector<std::unique_ptr<GameObject>>;

// Names need not be unique, so a root of the right name that lacks the rest of the path does not
// end the search. With two roots "A" of which the second alone has a child "B", "A/B" finds that
// child, while plain "A" gives the first root.
GameObject* FindInRoots(const RootList& roots, std::string_view path) {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (const auto& root : roots) {
        if (root->name() != first) continue;
        if (slash == std::string_view::npos) return root.get();
        if (GameObject* found = root->FindPath(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// Builds the objects of one file apart from any scene, then binds their links.
class SceneBuilder {
public:
    // Both references are kept, so the registry and the scene must outlive the builder.
    SceneBuilder(const ComponentRegistry& registry, const Scene& scene) : registry(registry), scene(scene) {}

    // Roots count as level 1, so with a MaxDepth of 200 an object on level 200 is still built and
    // its child is refused.
    void Build(const Json& document) {
        detail::RequireObjectWithKeys(document, "", {"objects"});
        if (!document.contains("objects")) Fail("", "a scene needs \"objects\"");
        const Json& objects = document["objects"];
        detail::RequireArray(objects, "/objects");
        for (size_t i = 0; i < objects.size(); ++i) BuildObject(objects[i], ChildPointer("/objects", i), nullptr, 1);
    }

    // Paths lead first to this file's objects, then to those already in the scene.
    void ResolveLinks() const {
        // Call after Build and before TakeRoots: once the roots are moved out, this lookup would
        // miss the file's own objects and see just the scene.
        links.Resolve([this](std::string_view path) {
            GameObject* found = FindInRoots(roots, path);
            return found ? found : scene.FindPath(path);
        });
    }

    // Ends the builder's use: `finished` and `links` still hold raw pointers into the objects
    // given away.
    RootList TakeRoots() { return std::move(roots); }

private:
    // Makes one object, attaches it, then reads its components and children, recursing a level
    // deeper for each child. With a template, the entry's settings and children are laid over the
    // copy instead of starting from an empty object.
    void BuildObject(const Json& j, const std::string& pointer, GameObject* parent, int depth) {
        if (depth > SceneLoader::MaxDepth)
            Fail(pointer, "objects nested deeper than " + std::to_string(SceneLoader::MaxDepth) + " levels");
        detail::RequireObjectWithKeys(j, pointer, {"name", "template", "active", "components", "children"});
        std::unique_ptr<GameObject> made = j.contains("template") ? CopyTemplate(j, pointer) : NewObject(j, pointer);
        // Kept because `made` is moved into the tree below while the object is still being filled
        // in.
        GameObject* object = made.get();
        // NewObject has already insisted on a name, so the key can be missing here just for a
        // template copy.
        if (j.contains("name")) {
            std::string name;
            detail::ReadValue(j["name"], ChildPointer(pointer, "name"), name);
            object->SetName(std::move(name));
        }
        if (j.contains("active")) {
            bool active = true;
            detail::ReadValue(j["active"], ChildPointer(pointer, "active"), active);
            object->SetActive(active);
        }
        // In the tree before its parts are read, so its children may copy its earlier children.
        if (parent) parent->AddChild(std::move(made));
        else roots.push_back(std::move(made));

        if (j.contains("components")) ApplyComponents(*object, j["components"], ChildPointer(pointer, "components"));
        if (j.contains("children")) {
            const Json& children = j["children"];
            std::string childrenPointer = ChildPointer(pointer, "children");
            detail::RequireArray(children, childrenPointer);
            for (size_t i = 0; i < children.size(); ++i)
                BuildObject(children[i], ChildPointer(childrenPointer, i), object, depth + 1);
        }
        // Marked last, so a template path cannot name an object still being read, such as an
        // ancestor of the copy, which would be copied half built. Objects inside a template copy
        // are not marked either; just the copy's top object is.
        finished.insert(object);
    }

    // Checks that a name is there but leaves setting it to BuildObject, which does so for copies
    // as well.
    std::unique_ptr<GameObject> NewObject(const Json& j, const std::string& pointer) {
        if (!j.contains("name")) Fail(pointer, "an object needs a \"name\"");
        auto object = std::make_unique<GameObject>();
        object->AddComponent(std::make_unique<RectTransform>());
        return object;
    }

    // Searches this file's roots and not the scene, unlike ResolveLinks, so a template cannot come
    // from objects loaded before.
    std::unique_ptr<GameObject> CopyTemplate(const Json& j, const std::string& pointer) {
        std::string path;
        std::string templatePointer = ChildPointer(pointer, "template");
        detail::ReadValue(j["template"], templatePointer, path);
        GameObject* original = FindInRoots(roots, path);
        if (!original || !finished.contains(original))
            Fail(templatePointer, "template \"" + path + "\" is not an object defined earlier in the file");
        detail::TreeCopy copy = detail::CopyTree(*original);
        // The original's links are still queued and unbound at this point, so the copied
        // components need queued links of their own. The object map is shared with those links
        // because it is needed again in Resolve, long after this call, to turn targets inside the
        // original into their counterparts in the copy.
        links.CopyLinks(copy.Components, std::make_shared<const detail::ObjectMap>(std::move(copy.Objects)));
        return std::move(copy.Root);
    }

    // Applies the entries in list order. Each one is fully read, and its component told so, before
    // the next entry is looked at.
    void ApplyComponents(GameObject& object, const Json& list, const std::string& pointer) {
        detail::RequireArray(list, pointer);
        // Covers this list alone: naming a component that a template copy already has is no
        // duplicate but a change to its settings.
        std::set<std::string> seen;
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& entry = list[i];
            std::string entryPointer = ChildPointer(pointer, i);
            // Which other keys are allowed depends on the component type, so just the shape and
            // "type" are checked here and the rest is left to the applier.
            if (!entry.is_object()) Fail(entryPointer, "expected an object, got " + detail::DescribeJson(entry));
            if (!entry.contains("type")) Fail(entryPointer, "a component needs a \"type\"");
            std::string type;
            std::string typePointer = ChildPointer(entryPointer, "type");
            detail::ReadValue(entry["type"], typePointer, type);
            if (!seen.insert(type).second) Fail(typePointer, "component " + type + " is listed twice");
            Component* component = ExistingOrNewComponent(object, type, typePointer);
            detail::SettingsApplier applier(entry, entryPointer, *component, links);
            // The component describes its fields to the applier, which holds the JSON entry and
            // the link list. OnSettingsRead follows Finish so that it sees the settings in place;
            // links queued for this component are not bound until ResolveLinks, so it must not
            // count on them.
            component->Describe(applier);
            applier.Finish();
            component->OnSettingsRead();
        }
    }

    // The RectTransform every object starts with, or a template copy's component, takes the
    // settings; otherwise the type is made new.
    Component* ExistingOrNewComponent(GameObject& object, const std::string& type, const std::string& pointer) {
        // Looking for an existing component first keeps a second RectTransform from being added
        // when the file lists one.
        if (Component* existing = object.GetComponentByTypeName(type)) return existing;
        std::unique_ptr<Component> made = registry.Create(type);
        if (!made) Fail(pointer, "unknown component type \"" + type + "\"");
        return object.AddComponent(std::move(made));
    }

    const ComponentRegistry& registry;
    const Scene& scene;
    RootList roots;
    // The raw pointers stay good while building, since each object is owned through a unique_ptr
    // and moving that does not move the object.
    std::unordered_set<const GameObject*> finished;
    detail::SceneLinks links;
};

void AttachRoots(Scene& scene, RootList roots) {
    // Inactive while they join, so that every root is in place before the first Awake.
    std::vector<std::pair<GameObject*, bool>> attached;
    for (auto& root : roots) {
        // The state the file asked for is saved before the root is switched off, so a root meant
        // to be inactive stays so after the second loop.
        bool active = root->activeSelf();
        root->SetActive(false);
        attached.push_back({scene.AddRoot(std::move(root)), active});
    }
    for (auto [root, active] : attached) root->SetActive(active);
}

// "line:column" of a byte offset as nlohmann counts it (the offset just past the fault).
std::string LineAndColumn(const std::string& text, size_t byte) {
    // Columns count bytes, so a UTF-8 character of several bytes advances the column by as many.
    // For "{\n  x" with the fault at x, `byte` is 5 and the first 4 bytes are walked, giving
    // "2:3". An offset of 0 gives "1:1", and one past the text stops at its end.
    size_t line = 1;
    size_t column = 1;
    size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// nlohmann's messages read "[json.exception.<kind>.<id>] <where>: <what>"; the part after the
// bracket is kept.
std::string WithoutExceptionId(const std::string& what, bool isAfterColon) {
    // Both separators are two characters long, hence the + 2. From "[id] where: what", true leaves
    // "what" and false leaves "where: what"; a message without the separator is returned whole.
    size_t cut = isAfterColon ? what.find(": ") : what.find("] ");
    return cut == std::string::npos ? what : what.substr(cut + 2);
}

std::string SyntaxError(const std::string& sourceName, const std::string& text, const Json::parse_error& e) {
    // The library's own position text is cut off, as LineAndColumn has already given the place.
    return sourceName + ":" + LineAndColumn(text, e.byte) + ": JSON syntax error: " + WithoutExceptionId(e.what(), true);
}

// A number too large for its type stops the parser with an exception that carries no place; a
// second pass over the text, on this error path only, finds where the parser stopped.
class FaultLocator final : public nlohmann::json_sax<Json> {
public:
    // Counted from 1, as LineAndColumn expects; 0 means that no fault was found.
    size_t Byte = 0;
    // The value callbacks return true to keep the parser going until it reaches the fault.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // `position` is just past the token; the place given is where the token starts.
    bool parse_error(std::size_t position, const std::string& token, const Json::exception&) override {
        // A token of 4 bytes ending at position 10 gives 7, the 1-based offset of its first byte.
        // The test keeps the unsigned subtraction from wrapping.
        Byte = position >= token.size() ? position - token.size() + 1 : position;
        return false;
    }
};

std::string NumberError(const std::string& sourceName, const std::string& text, const Json::exception& e) {
    FaultLocator locator;
    Json::sax_parse(text, &locator);
    // Without a located fault the message goes out with the source name alone.
    std::string place = locator.Byte > 0 ? ":" + LineAndColumn(text, locator.Byte) : "";
    return sourceName + place + ": number out of range: " + WithoutExceptionId(e.what(), false);
}
} // namespace

SceneLoader::SceneLoader() : registry(ComponentRegistry::Instance()) {}
// The loader keeps a reference, so the registry passed in must outlive it.
SceneLoader::SceneLoader(const ComponentRegistry& registry) : registry(registry) {}

std::optional<std::string> SceneLoader::Load(Scene& scene, const std::string& jsonText,
                                             const std::string& sourceName) const {
    Json document;
    try {
        // Parsing has its own try block because its errors are placed by line and column, while
        // later faults are placed by JSON pointer. The parse_error handler must stand first, since
        // that type derives from Json::exception.
        document = Json::parse(jsonText);
    } catch (const Json::parse_error& e) {
        return SyntaxError(sourceName, jsonText, e);
    } catch (const Json::exception& e) {
        // A number too large for a double, say.
        return NumberError(sourceName, jsonText, e);
    }
    try {
        // Has to precede Build, as nested template copies could otherwise use up memory before a
        // limit is noticed.
        detail::RequireObjectCountWithin(document, MaxObjects, MaxDepth);
        SceneBuilder builder(registry, scene);
        builder.Build(document);
        builder.ResolveLinks();
        AttachRoots(scene, builder.TakeRoots());
    } catch (const detail::SceneFault& fault) {
        // The pointer of the whole document is the empty string; it is shown as "/" so that the
        // message still names a place.
        return sourceName + ": " + (fault.Pointer.empty() ? "/" : fault.Pointer) + ": " + fault.Message;
    } catch (const Json::exception& e) {
        return sourceName + ": " + e.what();
    }
    return std::nullopt;
}

std::optional<std::string> SceneLoader::LoadFile(Scene& scene, const std::filesystem::path& file) const {
    auto text = ReadTextFile(file);
    if (!text) return file.string() + ": cannot read the file";
    return Load(scene, *text, file.string());
}

std::optional<std::string> LoadScene(Scene& scene, const std::string& jsonText, const std::string& sourceName) {
    return SceneLoader().Load(scene, jsonText, sourceName);
}

std::optional<std::string> LoadSceneFile(Scene& scene, const std::filesystem::path& file) {
    return SceneLoader().LoadFile(scene, file);
}

} // namespace engine
