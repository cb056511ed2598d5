#pragma once
// Components describe their settings, references, events and callable handlers to a visitor.
// One description serves the scene-file reader (set values by name), Instantiate (point
// references into the copy), event bindings (call a handler by name) and the state dump.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

class RefBase;
class Event;
class ColorGradient;

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Field(const char* name, bool& value) { (void)name; (void)value; }
    virtual void Field(const char* name, int& value) { (void)name; (void)value; }
    virtual void Field(const char* name, float& value) { (void)name; (void)value; }
    virtual void Field(const char* name, std::string& value) { (void)name; (void)value; }
    virtual void Field(const char* name, Vector2& value) { (void)name; (void)value; }
    virtual void Field(const char* name, Vector3& value) { (void)name; (void)value; }
    virtual void Field(const char* name, Vector4& value) { (void)name; (void)value; }
    virtual void Field(const char* name, Color& value) { (void)name; (void)value; }
    virtual void Field(const char* name, ColorGradient& value) { (void)name; (void)value; }
    virtual void Reference(const char* name, RefBase& ref) { (void)name; (void)ref; }
    virtual void EventField(const char* name, Event& event) { (void)name; (void)event; }
    // A handler that scene events may call by name.
    virtual void Method(const char* name, const std::function<void()>& call) { (void)name; (void)call; }
};

} // namespace engine
