/*
 * Walks the raw bytes once with a single forward cursor, without building a document. The prolog
 * loop hands over to the document type scan, and that to the internal subset scan, whose first
 * "<!ENTITY" ends the search. A result of 0 also covers input cut off inside a construct, so it
 * does not mean well formed.
 */
#include "engine/xml/detail/EntityDeclarations.h"

#include <algorithm>

namespace engine::detail {

namespace {

class PrologScanner {
public:
    explicit PrologScanner(std::string_view bytes) : bytes(bytes) {}

    int FindEntityDeclaration() {
        // A UTF-8 byte order mark is not white space, so the loop would stop at it and return 0.
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
        // The prolog: white space, the XML declaration, comments and processing instructions,
        // then at most one document type; anything else ends it.
        while (true) {
            SkipSpace();
            if (StartsWith("<?")) {
                if (!SkipPast("?>")) return 0;
            } else if (StartsWith("<!--")) {
                if (!SkipPast("-->")) return 0;
            } else if (StartsWith("<!DOCTYPE")) {
                return ScanDocumentType();
            } else {
                return 0;
            }
        }
    }

private:
    // <!DOCTYPE name ExternalID? [ internal subset ]>: quoted literals are skipped whole.
    int ScanDocumentType() {
        pos += 9;
        while (pos < bytes.size()) {
            char c = bytes[pos];
            if (c == '>') return 0;
            // A '>' or '[' inside a literal must not end the declaration or open the subset.
            if (c == '"' || c == '\'') {
                if (!SkipQuoted()) return 0;
            } else if (c == '[') {
                ++pos;
                return ScanInternalSubset();
            } else {
                ++pos;
            }
        }
        return 0;
    }

    int ScanInternalSubset() {
        while (pos < bytes.size()) {
            if (bytes[pos] == ']') return 0;
            if (StartsWith("<!ENTITY")) return LineAt(pos);
            if (StartsWith("<!--")) {
                if (!SkipPast("-->")) return 0;
            } else if (StartsWith("<?")) {
                if (!SkipPast("?>")) return 0;
            } else if (bytes[pos] == '"' || bytes[pos] == '\'') {
                // Keeps a ']' or "<!ENTITY" within a quoted value from being taken for markup.
                if (!SkipQuoted()) return 0;
            } else {
                ++pos;
            }
        }
        return 0;
    }

    // Every skip leaves pos at most at bytes.size(), where substr gives an empty view instead of
    // throwing.
    bool StartsWith(std::string_view text) const { return bytes.substr(pos, text.size()) == text; }

    void SkipSpace() {
        while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t' || bytes[pos] == '\r' || bytes[pos] == '\n'))
            ++pos;
    }

    bool SkipPast(std::string_view end) {
        size_t found = bytes.find(end, pos);
        if (found == std::string_view::npos) return false;
        pos = found + end.size();
        return true;
    }

    bool SkipQuoted() {
        // Only the same quote character closes, so "it's" is skipped whole.
        size_t close = bytes.find(bytes[pos], pos + 1);
        if (close == std::string_view::npos) return false;
        pos = close + 1;
        return true;
    }

    int LineAt(size_t at) const {
        return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }

    std::string_view bytes;
    size_t pos = 0;
};

} // namespace

int FindEntityDeclarationLine(std::string_view bytes) { return PrologScanner(bytes).FindEntityDeclaration(); }

} // namespace engine::detail
