#pragma once
// A forward-only XML pull reader over bytes in memory (libxml2's xmlTextReader underneath).
// The bytes are not copied: they must stay alive and unchanged while the reader is used.
// Read() moves to the next node; the accessors describe the node it stands on. Encoding comes
// from the byte-order mark or the declaration (UTF-8 otherwise).
// Outside input is expected: the network is never used, entities are not expanded and no
// external DTD is loaded. A document that declares an entity (<!ENTITY ...> in its internal
// subset) is refused before anything is parsed: the error names the declaration's line. A plain
// <!DOCTYPE name> is accepted. A malformed document makes Read() return false with HasError() set;
// the first error is kept with its line and libxml2's message, and nothing is printed (libxml2's
// thread-wide error handlers are pointed at the reader in use; libxml2 is used only here).
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class XmlNodeType {
    None,       // before the first Read() and after the end
    Element,    // a start tag or a self-closing tag (see IsEmptyElement)
    EndElement, // an end tag; a self-closing tag has none
    Text,       // character data, including CDATA sections
    Other,      // comments, processing instructions, white space between tags, doctype, ...
};

// Views valid until the next Read().
// Whether white space alone between tags reaches Read() as Other nodes. Skipped, libxml2 makes
// no node of it where an element holds elements only (its NOBLANKS rule; a run beside text is
// still kept), which spares about half the nodes of a data document such as a story script.
enum class XmlBlankText { Kept, Skipped };

struct XmlAttribute {
    std::string_view Name;
    std::string_view Value;
    bool operator==(const XmlAttribute&) const = default;
};

class XmlReader {
public:
    explicit XmlReader(std::string_view bytes, XmlBlankText blankText = XmlBlankText::Kept);
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Moves to the next node. False at the end of the document or on an error.
    bool Read();

    XmlNodeType NodeType() const { return nodeType; }
    // Qualified name of an element or end tag (with its prefix, if any); empty for text. Valid
    // until the next Read().
    std::string_view Name() const { return name; }
    // Content of a text node; empty for other nodes.
    std::string Value() const;
    // True for a self-closing tag such as <Block GUID="..."/>.
    bool IsEmptyElement() const;
    // Line of the current node, counting from 1 (0 when unknown). Past line 65,535 it is the
    // parser's position, which may run a few lines ahead of the node.
    int LineNumber() const;
    // Attributes of the current element in document order, after its namespace declarations
    // (libxml2 lists those first), with character and entity references resolved. The list and
    // its views are valid until the next Read(): they point into libxml2's own strings where it
    // keeps them, and into the reader's copies where libxml2 builds a value in a scratch buffer.
    const std::vector<XmlAttribute>& Attributes() const;

    bool HasError() const { return !errorMessage.empty(); }
    const std::string& ErrorMessage() const { return errorMessage; }
    int ErrorLine() const { return errorLine; }

private:
    struct Handle;

    void SetError(int line, std::string message);
    bool DeclaresEntities() const;
    static void OnLibraryError(void* self, int level, int line, const char* message);

    std::string_view bytes;
    std::unique_ptr<Handle> handle;
    XmlNodeType nodeType = XmlNodeType::None;
    std::string_view name;
    mutable std::vector<XmlAttribute> attributes;
    mutable std::deque<std::string> builtValues; // a deque: adding one moves none of the others
    mutable bool areAttributesRead = false;
    std::string errorMessage;
    int errorLine = 0;
    bool isAtEnd = false;
    bool isDocumentTypeChecked = false;
};

} // namespace engine
