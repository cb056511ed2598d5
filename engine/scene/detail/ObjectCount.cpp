#include "engine/scene/detail/ObjectCount.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/detail/SceneFault.h"

namespace engine::detail {

namespace {

// An object as far as counting needs it. A copy shares its original's children, which are
// finished and never change again; like the builder, a template may name the copy but nothing
// it copied.
struct CountedObject {
    std::string Name;
    std::vector<std::shared_ptr<const CountedObject>> Children;
    size_t CopiedChildren = 0; // the first children, shared with the original
    size_t Count = 0; // objects in this subtree, itself included; set when finished
    bool IsFinished = false;
};
using CountedPointer = std::shared_ptr<const CountedObject>;

class ObjectCounter {
public:
    ObjectCounter(size_t limit, int maxDepth) : limit(limit), maxDepth(maxDepth) {}

    void Count(const Json& document) {
        if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array()) return;
        const Json& objects = document["objects"];
        for (size_t i = 0; i < objects.size(); ++i) {
            auto root = std::make_shared<CountedObject>();
            roots.push_back(root);
            CountObject(objects[i], ChildPointer("/objects", i), *root, 1);
        }
    }

private:
    // Fills `made` as the builder would make it; the builder reports malformed parts.
    void CountObject(const Json& j, const std::string& pointer, CountedObject& made, int depth) {
        if (depth > maxDepth || !j.is_object()) return Finish(made, pointer, 1);
        size_t count = 1;
        if (j.contains("template") && j["template"].is_string()) {
            if (const CountedObject* original = FindFinished(j["template"].get<std::string>())) {
                made.Name = original->Name;
                made.Children = original->Children;
                made.CopiedChildren = made.Children.size();
                count = original->Count;
            }
        }
        Add(count, pointer);
        if (j.contains("name") && j["name"].is_string()) made.Name = j["name"].get<std::string>();
        if (j.contains("children") && j["children"].is_array()) {
            const Json& children = j["children"];
            std::string childrenPointer = ChildPointer(pointer, "children");
            for (size_t i = 0; i < children.size(); ++i) {
                auto child = std::make_shared<CountedObject>();
                made.Children.push_back(child);
                CountObject(children[i], ChildPointer(childrenPointer, i), *child, depth + 1);
                count += child->Count;
            }
        }
        made.Count = count;
        made.IsFinished = true;
    }

    void Finish(CountedObject& made, const std::string& pointer, size_t count) {
        Add(count, pointer);
        made.Count = count;
        made.IsFinished = true;
    }

    void Add(size_t count, const std::string& pointer) {
        total += count;
        if (total > limit)
            Fail(pointer, "more than " + std::to_string(limit) + " objects (template copies counted); a scene this large "
                          "can only come from a damaged file");
    }

    // The same lookup as the builder's: the first root of that name holding the rest of the path.
    const CountedObject* FindFinished(std::string_view path) const {
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (const auto& root : roots) {
            if (root->Name != first) continue;
            const CountedObject* found = root.get();
            std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            while (found && !rest.empty()) {
                size_t next = rest.find('/');
                found = FindChild(*found, rest.substr(0, next));
                rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
            }
            if (found) return found->IsFinished ? found : nullptr;
        }
        return nullptr;
    }

    static const CountedObject* FindChild(const CountedObject& parent, std::string_view name) {
        for (size_t i = 0; i < parent.Children.size(); ++i)
            if (parent.Children[i]->Name == name) return i < parent.CopiedChildren ? nullptr : parent.Children[i].get();
        return nullptr;
    }

    size_t limit;
    int maxDepth;
    size_t total = 0;
    std::vector<std::shared_ptr<CountedObject>> roots;
};

} // namespace

void RequireObjectCountWithin(const Json& document, size_t limit, int maxDepth) {
    ObjectCounter(limit, maxDepth).Count(document);
}

} // namespace engine::detail
