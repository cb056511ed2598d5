#pragma once
// Finds entity declarations in a document's prolog before the document is parsed. An entity
// named in many attributes is copied out in full at each one, so a small file could ask for
// gigabytes; the reader refuses any declaration up front instead of bounding the expansion.
// Only the internal subset of a <!DOCTYPE ...> counts: "<!ENTITY" inside a comment, a
// processing instruction or the body of the document is text, not a declaration.
#include <string_view>

namespace engine::detail {

// Line (from 1) of the first entity declaration of an ASCII-compatible document, or 0.
int FindEntityDeclarationLine(std::string_view bytes);

} // namespace engine::detail
