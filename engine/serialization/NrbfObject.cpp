/*
 * Finds members by a linear scan and appends them in call order; AddMember returns the object so
 * that calls can be chained.
 */
#include "engine/serialization/NrbfObject.h"

namespace engine {

// The pointer goes stale when a later AddMember makes Members grow.
const NrbfValue* NrbfObject::FindMember(std::string_view name) const {
    for (const NrbfMember& member : Members)
        if (member.Name() == name) return &member.Value;
    return nullptr;
}

NrbfObject& NrbfObject::AddMember(std::string name, NrbfMemberType type, NrbfValue value) {
    Members.push_back({std::make_shared<const NrbfMemberInfo>(NrbfMemberInfo{std::move(name), std::move(type)}), std::move(value)});
    return *this;
}

NrbfObject& NrbfObject::AddMember(std::shared_ptr<const NrbfMemberInfo> info, NrbfValue value) {
    Members.push_back({std::move(info), std::move(value)});
    return *this;
}

} // namespace engine
