#pragma once
// Horizontal alignment of each line inside the text rectangle.
namespace engine {

enum class TextAlignment { Left, Center, Right };

} // namespace engine
