#pragma once
// A fault found while reading a scene file: where (a JSON pointer such as
// "/objects/0/components/1/color") and what. Thrown inside the reader and turned into the error
// text at its boundary; it never leaves engine/scene.
#include <string>

namespace engine::detail {

struct SceneFault {
    std::string Pointer;
    std::string Message;
};

[[noreturn]] inline void Fail(const std::string& pointer, std::string message) {
    throw SceneFault{pointer, std::move(message)};
}

} // namespace engine::detail
