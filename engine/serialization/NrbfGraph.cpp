/*
 * Makes graph objects: each public method has Add append an empty one of its kind, then fills in
 * that kind's fields.
 */
#include "engine/serialization/NrbfGraph.h"

namespace engine {

NrbfObject& NrbfGraph::Add(NrbfObjectKind kind) {
    // Each object is allocated on its own, so growth of the vector moves only pointers.
    objects.push_back(std::make_unique<NrbfObject>(kind));
    return *objects.back();
}

NrbfObject& NrbfGraph::AddClass(std::string name, std::string library, bool isValueType) {
    NrbfObject& object = Add(NrbfObjectKind::Class);
    object.ClassName = std::move(name);
    object.Library = std::move(library);
    object.IsValueType = isValueType;
    return object;
}

NrbfObject& NrbfGraph::AddArray(NrbfMemberType elementType) {
    NrbfObject& object = Add(NrbfObjectKind::Array);
    object.ElementType = std::move(elementType);
    return object;
}

NrbfObject& NrbfGraph::AddString(std::string text) {
    NrbfObject& object = Add(NrbfObjectKind::String);
    object.Text = std::move(text);
    return object;
}

} // namespace engine
