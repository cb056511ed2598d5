#pragma once
// Counts the objects a scene file would make, template copies included, before any is built.
// A template may copy an object that itself holds copies, so a file of a few kilobytes can ask
// for billions of objects; the count follows the file's template paths over a light model of
// the tree (names and counts, copies sharing the parts they copy) and stops at the limit.
// Faults other than the count are left to the builder, which reports them with their place.
#include <cstddef>

#include "engine/scene/detail/JsonValues.h"

namespace engine::detail {

// Throws a SceneFault at the object whose making would pass `limit` objects in all.
void RequireObjectCountWithin(const Json& document, size_t limit, int maxDepth);

} // namespace engine::detail
