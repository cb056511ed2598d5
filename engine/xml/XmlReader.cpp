#include "engine/xml/XmlReader.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

#include <libxml/globals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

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

std::string TrimmedMessage(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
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

std::string ToString(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

// Some errors (encoding conversion, I/O) bypass the reader's own handler and go to the thread's
// handlers, which print to stderr by default. While libxml2 works for us, both point at us.
class ScopedErrorCapture {
public:
    using ReportFunction = void (*)(void* self, int level, int line, const char* message);

    ScopedErrorCapture(void* self, ReportFunction report)
        : savedStructured(xmlStructuredError), savedStructuredContext(xmlStructuredErrorContext),
          savedGeneric(xmlGenericError), savedGenericContext(xmlGenericErrorContext), context{self, report} {
        xmlStructuredErrorFunc onError = [](void* target, auto error) {
            auto* capture = static_cast<Context*>(target);
            if (error) capture->Report(capture->Self, error->level, error->line, error->message);
        };
        xmlSetStructuredErrorFunc(&context, onError);
        xmlSetGenericErrorFunc(&context, &OnGenericError);
    }
    ~ScopedErrorCapture() {
        xmlSetStructuredErrorFunc(savedStructuredContext, savedStructured);
        xmlSetGenericErrorFunc(savedGenericContext, savedGeneric);
    }
    ScopedErrorCapture(const ScopedErrorCapture&) = delete;
    ScopedErrorCapture& operator=(const ScopedErrorCapture&) = delete;

private:
    struct Context {
        void* Self;
        ReportFunction Report;
    };

    static void OnGenericError(void* target, const char* format, ...) {
        char message[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
        auto* capture = static_cast<Context*>(target);
        capture->Report(capture->Self, XML_ERR_ERROR, 0, message);
    }

    xmlStructuredErrorFunc savedStructured;
    void* savedStructuredContext;
    xmlGenericErrorFunc savedGeneric;
    void* savedGenericContext;
    Context context;
};

} // namespace

XmlReader::XmlReader(std::string_view input) : bytes(input), handle(std::make_unique<Handle>()) {
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        SetError(0, "document too large");
        return;
    }
    if (bytes.empty()) {
        SetError(1, "document is empty");
        return;
    }
    ScopedErrorCapture capture(this, &OnLibraryError);
    handle->Reader = xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, ReaderOptions);
    if (!handle->Reader) {
        SetError(1, "cannot open the document");
        return;
    }
    // The generic lambda adapts to the handler's error pointer type (const in newer libxml2).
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
        name.clear();
        return false;
    }
    ScopedErrorCapture capture(this, &OnLibraryError);
    int status = xmlTextReaderRead(handle->Reader);
    if (status == 1 && !HasError()) {
        nodeType = ToNodeType(xmlTextReaderNodeType(handle->Reader));
        name = (nodeType == XmlNodeType::Element || nodeType == XmlNodeType::EndElement)
                   ? ToString(xmlTextReaderConstName(handle->Reader))
                   : std::string();
        return true;
    }
    if (status < 0 && !HasError()) SetError(xmlTextReaderGetParserLineNumber(handle->Reader), "malformed XML");
    isAtEnd = true;
    nodeType = XmlNodeType::None;
    name.clear();
    return false;
}

std::string XmlReader::Value() const {
    if (nodeType != XmlNodeType::Text) return {};
    return ToString(xmlTextReaderConstValue(handle->Reader));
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

std::vector<XmlAttribute> XmlReader::Attributes() const {
    std::vector<XmlAttribute> attributes;
    if (nodeType != XmlNodeType::Element) return attributes;
    xmlTextReaderPtr reader = handle->Reader;
    for (int more = xmlTextReaderMoveToFirstAttribute(reader); more == 1; more = xmlTextReaderMoveToNextAttribute(reader))
        attributes.push_back({ToString(xmlTextReaderConstName(reader)), ToString(xmlTextReaderConstValue(reader))});
    xmlTextReaderMoveToElement(reader);
    return attributes;
}

} // namespace engine
