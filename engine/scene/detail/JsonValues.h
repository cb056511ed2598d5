#pragma once
// Reads the setting values of a scene file from JSON. Each reader throws a SceneFault naming
// the pointer and the expected shape when the value does not fit.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/ui/ColorGradient.h"

namespace engine::detail {

using Json = nlohmann::json;

// "a string", "an array of 3", ... for messages.
std::string DescribeJson(const Json& value);
std::string ChildPointer(const std::string& pointer, const std::string& key);
std::string ChildPointer(const std::string& pointer, size_t index);

void ReadValue(const Json& j, const std::string& pointer, bool& out);
void ReadValue(const Json& j, const std::string& pointer, int& out);
void ReadValue(const Json& j, const std::string& pointer, float& out);
void ReadValue(const Json& j, const std::string& pointer, std::string& out);
void ReadValue(const Json& j, const std::string& pointer, Vector2& out);
void ReadValue(const Json& j, const std::string& pointer, Vector3& out);
void ReadValue(const Json& j, const std::string& pointer, Vector4& out);
void ReadValue(const Json& j, const std::string& pointer, Color& out);
void ReadValue(const Json& j, const std::string& pointer, ColorGradient& out);

// Fails unless `j` is an object whose keys are all among `allowed`.
void RequireObjectWithKeys(const Json& j, const std::string& pointer, std::initializer_list<const char*> allowed);
void RequireArray(const Json& j, const std::string& pointer);

} // namespace engine::detail
