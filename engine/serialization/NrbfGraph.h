#pragma once
// An MS-NRBF object graph: owns its objects (addresses stay fixed for the graph's life, so
// values can link to them) and names the root. Built by hand for writing, or by NrbfReader.
// Links may form cycles, as in .NET; code that walks a graph must not recurse along them
// without a visited set.
#include <memory>
#include <string>
#include <vector>

#include "engine/serialization/NrbfObject.h"

namespace engine {

class NrbfGraph {
public:
    NrbfGraph() = default;
    NrbfGraph(std::vector<std::unique_ptr<NrbfObject>> objects, const NrbfObject* root)
        : objects(std::move(objects)), root(root) {}
    NrbfGraph(NrbfGraph&&) = default;
    NrbfGraph& operator=(NrbfGraph&&) = default;

    NrbfObject& AddClass(std::string name, std::string library = {}, bool isValueType = false);
    NrbfObject& AddArray(NrbfMemberType elementType);
    NrbfObject& AddString(std::string text);

    void SetRoot(const NrbfObject& object) { root = &object; }
    const NrbfObject* Root() const { return root; }
    const std::vector<std::unique_ptr<NrbfObject>>& Objects() const { return objects; }

private:
    NrbfObject& Add(NrbfObjectKind kind);

    std::vector<std::unique_ptr<NrbfObject>> objects;
    const NrbfObject* root = nullptr;
};

} // namespace engine
