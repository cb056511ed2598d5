#include "engine/xml/XmlReader.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

#include <libxml/globals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include "engine/xml/detail/EntityDeclarations.h"

namespace engine {

struct XmlReader::Handle {
    xmlTextReaderPtr Reader = nullptr;
    ~Handle() {
        if (Reader) xmlFreeTextReader(Reader);
    }
};

namespace {

// XML_PARSE_NONET keeps outside documents off the network; leaving out NOENT and DTDLOAD keeps
// entities unexpanded and external DTDs unread. BIG_LINES keeps line numbers right past 65535.
constexpr int ReaderOptions = XML_PARSE_NONET | XML_PARSE_BIG_LINES;

constexpr const char* EntityDeclarationFault =
    "the document declares an entity (<!ENTITY ...>); entities are not accepted, write the text out in full";

std::string TrimmedMessage(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    // One fault, one line: libxml2 puts the bytes of a bad UTF-8 sequence on a line of their own.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text.empty() ? "malformed XML" : text;
}

XmlNodeType ToNodeType(int libraryType) {
    switch (libraryType) {
    case XML_READER_TYPE_ELEMENT: return XmlNodeType::Element;
    case XML_READER_TYPE_END_ELEMENT: return XmlNodeType::EndElement;
    case XML_READER_TYPE_TEXT:
    case XML_READER_TYPE_CDATA: return XmlNodeType::Text;
    default: return XmlNodeType::Other;
    }
}

std::string_view ToString(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// An attribute's value is its one text child's content, which lives as long as the element; any
// other value (empty, or split by references) libxml2 builds in one scratch buffer shared by
// every attribute, which the next value overwrites. Namespace declarations keep their own.
bool IsNodeOwnValue(xmlNodePtr node, const xmlChar* value) {
    if (!node || node->type != XML_ATTRIBUTE_NODE) return true;
    xmlNodePtr child = node->children;
    return child && child->type == XML_TEXT_NODE && !child->next && child->content == value;
}

// Some errors (encoding conversion, I/O) bypass the reader's own handler and go to the thread's
// handlers, which print to stderr by default. libxml2 is used only through this class, so the
// thread's handlers are pointed once at a router that hands each report to the reader working on
// this thread at the moment (and drops reports that arrive outside any reader).
struct ErrorRoute {
    void* Reader = nullptr;
    void (*Report)(void* reader, int level, int line, const char* message) = nullptr;
};

thread_local ErrorRoute currentRoute;

void RouteStructuredError(void* /*unused*/, int level, int line, const char* message) {
    if (currentRoute.Reader) currentRoute.Report(currentRoute.Reader, level, line, message);
}

void RouteGenericError(void* /*unused*/, const char* format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    RouteStructuredError(nullptr, XML_ERR_ERROR, 0, message);
}

void RouteThreadErrorsOnce() {
    thread_local bool isRouted = false;
    if (isRouted) return;
    // The generic lambda adapts to the handler's error pointer type (const in newer libxml2).
    xmlStructuredErrorFunc onError = [](void*, auto error) {
        if (error) RouteStructuredError(nullptr, error->level, error->line, error->message);
    };
    xmlSetStructuredErrorFunc(nullptr, onError);
    xmlSetGenericErrorFunc(nullptr, &RouteGenericError);
    isRouted = true;
}

// Makes `route` the receiver of this thread's reports for the scope's lifetime.
class ScopedErrorRoute {
public:
    explicit ScopedErrorRoute(ErrorRoute route) : previous(currentRoute) {
        RouteThreadErrorsOnce();
        currentRoute = route;
    }
    ~ScopedErrorRoute() { currentRoute = previous; }
    ScopedErrorRoute(const ScopedErrorRoute&) = delete;
    ScopedErrorRoute& operator=(const ScopedErrorRoute&) = delete;

private:
    ErrorRoute previous;
};

} // namespace

XmlReader::XmlReader(std::string_view input, XmlBlankText blankText)
    : bytes(input), handle(std::make_unique<Handle>()) {
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        SetError(0, "document too large");
        return;
    }
    if (bytes.empty()) {
        SetError(1, "document is empty");
        return;
    }
    if (int line = detail::FindEntityDeclarationLine(bytes)) {
        SetError(line, EntityDeclarationFault);
        return;
    }
    ScopedErrorRoute route({this, &OnLibraryError});
    const int options = ReaderOptions | (blankText == XmlBlankText::Skipped ? XML_PARSE_NOBLANKS : 0);
    handle->Reader = xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options);
    if (!handle->Reader) {
        SetError(1, "cannot open the document");
        return;
    }
    xmlStructuredErrorFunc onError = [](void* self, auto error) {
        if (error) OnLibraryError(self, error->level, error->line, error->message);
    };
    xmlTextReaderSetStructuredErrorHandler(handle->Reader, onError, this);
}

XmlReader::~XmlReader() = default;

void XmlReader::OnLibraryError(void* self, int level, int line, const char* message) {
    if (level < XML_ERR_ERROR) return; // warnings do not stop the document
    auto* reader = static_cast<XmlReader*>(self);
    // Encoding and I/O errors come without a line; the parser's position is the best we have.
    if (line <= 0 && reader->handle->Reader) line = xmlTextReaderGetParserLineNumber(reader->handle->Reader);
    reader->SetError(line, TrimmedMessage(message));
}

void XmlReader::SetError(int line, std::string message) {
    if (HasError()) return; // the first error is the one that explains the rest
    errorLine = line;
    errorMessage = std::move(message);
}

bool XmlReader::Read() {
    if (isAtEnd || HasError() || !handle->Reader) {
        nodeType = XmlNodeType::None;
        name = {};
        return false;
    }
    ScopedErrorRoute route({this, &OnLibraryError});
    areAttributesRead = false;
    int status = xmlTextReaderRead(handle->Reader);
    if (status == 1 && !HasError() && !isDocumentTypeChecked) {
        isDocumentTypeChecked = true;
        if (DeclaresEntities()) SetError(xmlTextReaderGetParserLineNumber(handle->Reader), EntityDeclarationFault);
    }
    if (status == 1 && !HasError()) {
        nodeType = ToNodeType(xmlTextReaderNodeType(handle->Reader));
        if (nodeType == XmlNodeType::Element || nodeType == XmlNodeType::EndElement)
            name = ToString(xmlTextReaderConstName(handle->Reader));
        else
            name = {};
        return true;
    }
    if (status < 0 && !HasError()) SetError(xmlTextReaderGetParserLineNumber(handle->Reader), "malformed XML");
    isAtEnd = true;
    nodeType = XmlNodeType::None;
    name = {};
    return false;
}

// The byte scan in the constructor reads ASCII-compatible encodings; a document in another one
// (UTF-16, say) is caught here: its document type has been read by the time the first node is
// returned, and no attribute value has been copied out yet.
bool XmlReader::DeclaresEntities() const {
    xmlNodePtr node = xmlTextReaderCurrentNode(handle->Reader);
    xmlDtdPtr dtd = node && node->doc ? xmlGetIntSubset(node->doc) : nullptr;
    return dtd && (dtd->entities || dtd->pentities);
}

std::string XmlReader::Value() const {
    if (nodeType != XmlNodeType::Text) return {};
    return std::string(ToString(xmlTextReaderConstValue(handle->Reader)));
}

bool XmlReader::IsEmptyElement() const {
    return nodeType == XmlNodeType::Element && xmlTextReaderIsEmptyElement(handle->Reader) == 1;
}

int XmlReader::LineNumber() const {
    if (nodeType == XmlNodeType::None) return 0;
    xmlNodePtr node = xmlTextReaderCurrentNode(handle->Reader);
    long line = node ? xmlGetLineNo(node) : -1;
    // Nodes keep 16-bit line numbers; past that the parser's own position stands in.
    if (line > 0 && line < 65535) return static_cast<int>(line);
    return xmlTextReaderGetParserLineNumber(handle->Reader);
}

const std::vector<XmlAttribute>& XmlReader::Attributes() const {
    if (areAttributesRead) return attributes;
    areAttributesRead = true;
    attributes.clear();
    size_t built = 0;
    if (nodeType == XmlNodeType::Element) {
        xmlTextReaderPtr reader = handle->Reader;
        for (int more = xmlTextReaderMoveToFirstAttribute(reader); more == 1;
             more = xmlTextReaderMoveToNextAttribute(reader)) {
            const xmlChar* value = xmlTextReaderConstValue(reader);
            if (IsNodeOwnValue(xmlTextReaderCurrentNode(reader), value)) {
                attributes.push_back({ToString(xmlTextReaderConstName(reader)), ToString(value)});
                continue;
            }
            if (built == builtValues.size()) builtValues.emplace_back();
            builtValues[built].assign(ToString(value));
            attributes.push_back({ToString(xmlTextReaderConstName(reader)), builtValues[built++]});
        }
        xmlTextReaderMoveToElement(reader);
    }
    return attributes;
}

} // namespace engine
