#pragma once
// A generated story deep enough for the review branch: level 0 is one block, every later level
// two (a and b); each block shows one message and asks a choice whose answers lead to the next
// level's a and b; the blocks of the last level end the story.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace conversation {

inline std::string ChainBlock(int level, char side) {
    char text[40];
    std::snprintf(text, sizeof text, "20000000-0000-4000-8000-%06d%06d", level, side == 'a' ? 1 : 2);
    return text;
}

inline std::filesystem::path WriteChainStory(const std::filesystem::path& folder, int levels) {
    std::filesystem::path file = folder / "chain.xml";
    std::ofstream out(file);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Story>\n";
    for (int level = 0; level <= levels; ++level) {
        for (char side : {'a', 'b'}) {
            if (level == 0 && side == 'b') continue;
            out << "  <Block GUID=\"" << ChainBlock(level, side) << "\">\n    <Item Type=\"Text\" Text=\"t10\"/>\n";
            if (level < levels)
                out << "    <Item Type=\"Select\" Select1=\"a1\" Select2=\"a2\" Block1=\"" << ChainBlock(level + 1, 'a')
                    << "\" Block2=\"" << ChainBlock(level + 1, 'b') << "\"/>\n";
            out << "  </Block>\n";
        }
    }
    out << "</Story>\n";
    return file;
}

} // namespace conversation
