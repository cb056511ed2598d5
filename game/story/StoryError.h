#pragma once
// A fault in the story script: where it is (source name and line, 0 when it has none) and what
// it is. what() reads "<source>:<line>: <fault>". Thrown by the story readers; the caller that
// loads the story catches it and stops with the message.
#include <stdexcept>
#include <string>

namespace game {

class StoryError : public std::runtime_error {
public:
    StoryError(std::string source, int line, std::string fault)
        : std::runtime_error(Format(source, line, fault)), source(std::move(source)), line(line), fault(std::move(fault)) {}

    const std::string& Source() const { return source; }
    int Line() const { return line; }
    const std::string& Fault() const { return fault; }

private:
    static std::string Format(const std::string& source, int line, const std::string& fault) {
        std::string where = source;
        if (line > 0) where += (where.empty() ? "line " : ":") + std::to_string(line);
        return where.empty() ? fault : where + ": " + fault;
    }

    std::string source;
    int line;
    std::string fault;
};

} // namespace game
