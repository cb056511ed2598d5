/*
 * Counts the paths of a story over its block graph: blocks become numbered nodes, the two answers
 * of a closing choice become edges, and one pass in topological order adds up path counts, answer
 * counts and reading times per block. Explorer's steps run in a fixed order because each fills
 * members that later ones read: graph, block times, sort with back edges, counts, report. Blocks,
 * edges, times and reaches share one index, a block's place in document order.
 */
#include "game/story/StoryPaths.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

#include "game/settings/Language.h"

namespace game {

namespace {

// Counts can double at each choice: 64 choices in a row whose two answers both lead to the next
// block give 2^64 paths, one more than this type holds.
constexpr uint64_t CountCap = std::numeric_limits<uint64_t>::max();

enum class Colour { White, Grey, Black };

struct Edge {
    int Answer;
    engine::Guid Target;
    int To; // index of the target block, -1 outside the script
};

// What is known of all paths from the start to one block, the block included.
struct Reach {
    uint64_t Paths = 0;
    int FewestAnswers = std::numeric_limits<int>::max();
    int MostAnswers = 0;
    std::vector<engine::Ticks> Shortest, Longest;                // per language
    std::array<uint64_t, StoryPaths::ReviewAnswer> ByAnswers{}; // paths with 0 .. ReviewAnswer-1 answers
};

class Explorer {
public:
    Explorer(const StoryScript& story, const std::vector<std::string>& languages) : story(story), languages(languages) {}

    StoryPathsReport Run() {
        report.Start = story.MainBlock;
        BuildGraph();
        TimeBlocks();
        auto start = indexOf.find(story.MainBlock);
        if (start == indexOf.end()) return report;
        SortFrom(start->second);
        CountPaths(start->second);
        Summarise();
        return report;
    }

private:
    void BuildGraph() {
        for (const engine::Guid& guid : story.DocumentOrder) {
            indexOf.emplace(guid, static_cast<int>(blocks.size()));
            blocks.push_back(&story.Blocks.at(guid));
        }
        edges.resize(blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i) {
            const Block& block = *blocks[i];
            // Needs at least one step in the block. Only a choice in last place gives edges; any
            // other last step leaves the list empty, which Summarise takes for an ending.
            const BlockItem& last = block[block.Count() - 1];
            if (last.Type() != BlockItemType::Select) continue;
            edges[i].push_back({1, last.Block1(), IndexOf(last.Block1())});
            edges[i].push_back({2, last.Block2(), IndexOf(last.Block2())});
        }
    }

    int IndexOf(engine::Guid guid) const {
        auto found = indexOf.find(guid);
        return found == indexOf.end() ? -1 : found->second;
    }

    void TimeBlocks() {
        const std::string previous = Language::CurrentLanguage();
        blockTimes.assign(blocks.size(), std::vector<engine::Ticks>(languages.size()));
        for (size_t l = 0; l < languages.size(); ++l) {
            Language::SetCurrentLanguage(languages[l]);
            for (size_t i = 0; i < blocks.size(); ++i) blockTimes[i][l] = StoryPaths::BlockReadingTime(*blocks[i]);
        }
        Language::SetCurrentLanguage(previous);
    }

    // Depth-first search without recursion (a long story must not exhaust the stack): gives a
    // topological order of the graph without its back edges, and the back edges themselves.
    void SortFrom(int start) {
        std::vector<Colour> colours(blocks.size(), Colour::White);
        std::vector<std::pair<int, size_t>> stack{{start, 0}};
        colours[static_cast<size_t>(start)] = Colour::Grey;
        while (!stack.empty()) {
            // These are references into the stack, and a push may move its elements, so `next` is
            // advanced and `node` is read before the push below.
            auto& [node, next] = stack.back();
            const auto& out = edges[static_cast<size_t>(node)];
            if (next == out.size()) {
                colours[static_cast<size_t>(node)] = Colour::Black;
                // A block is added after everything it leads to without back edges, hence the
                // reverse at the end. If A leads to B and C and both lead to D, the list fills as
                // D, B, C, A and turns into A, C, B, D.
                order.push_back(node);
                stack.pop_back();
                continue;
            }
            const Edge& edge = out[next++];
            if (edge.To < 0) continue;
            Colour& colour = colours[static_cast<size_t>(edge.To)];
            // A grey target is still on the stack, so this answer closes a loop. A black one is
            // finished and needs no second visit, but its edge still counts in CountPaths.
            if (colour == Colour::Grey) backEdges.push_back({node, edge.Answer});
            else if (colour == Colour::White) {
                colour = Colour::Grey;
                stack.push_back({edge.To, 0});
            }
        }
        std::reverse(order.begin(), order.end());
    }

    // Matches block and answer rather than target, because both answers of a choice may lead to
    // the same block.
    bool IsBackEdge(int from, int answer) const {
        return std::find(backEdges.begin(), backEdges.end(), std::pair{from, answer}) != backEdges.end();
    }

    static uint64_t AddCapped(uint64_t a, uint64_t b, bool& isCapped) {
        // Compares without adding, as the sum itself would wrap round. A sum of exactly CountCap
        // passes unflagged; the flag is set only beyond it and is not reset here.
        if (a > CountCap - b) {
            isCapped = true;
            return CountCap;
        }
        return a + b;
    }

    void CountPaths(int start) {
        reach.assign(blocks.size(), Reach{});
        for (Reach& r : reach) {
            r.Shortest.assign(languages.size(), std::numeric_limits<engine::Ticks>::max());
            r.Longest.assign(languages.size(), 0);
        }
        Reach& first = reach[static_cast<size_t>(start)];
        first.Paths = 1;
        first.FewestAnswers = 0;
        first.ByAnswers[0] = 1;
        first.Shortest = first.Longest = blockTimes[static_cast<size_t>(start)];
        // In topological order a block's own figures are complete before they are passed on. Only
        // blocks reached from the start are in the list, so the starting maxima of Reach are never
        // added to.
        for (int node : order) {
            for (const Edge& edge : edges[static_cast<size_t>(node)]) {
                if (edge.To < 0 || IsBackEdge(node, edge.Answer)) continue;
                Extend(reach[static_cast<size_t>(node)], edge.To);
            }
        }
    }

    // Every path to `from` continues through one answer into block `to`.
    void Extend(const Reach& from, int to) {
        // Two answers leading to one block extend it twice: from a start block with 1 path, the
        // target gets Paths 2 and ByAnswers[1] 2.
        Reach& r = reach[static_cast<size_t>(to)];
        r.Paths = AddCapped(r.Paths, from.Paths, report.IsCountCapped);
        r.FewestAnswers = std::min(r.FewestAnswers, from.FewestAnswers + 1);
        r.MostAnswers = std::max(r.MostAnswers, from.MostAnswers + 1);
        for (size_t l = 0; l < languages.size(); ++l) {
            const engine::Ticks own = blockTimes[static_cast<size_t>(to)][l];
            r.Shortest[l] = std::min(r.Shortest[l], from.Shortest[l] + own);
            r.Longest[l] = std::max(r.Longest[l], from.Longest[l] + own);
        }
        // One more answer shifts each count up a place. What stood in the last place, for 9
        // answers, is dropped, since those paths now have 10.
        for (size_t a = 0; a + 1 < r.ByAnswers.size(); ++a)
            r.ByAnswers[a + 1] = AddCapped(r.ByAnswers[a + 1], from.ByAnswers[a], report.IsCountCapped);
    }

    void Summarise() {
        for (size_t i = 0; i < blocks.size(); ++i) {
            const Reach& r = reach[i];
            if (edges[i].empty()) AddEnding(i, r);
            // A loop or broken answer ends all paths that reach this block, so r.Paths is added
            // once for each such answer. Other answers are counted where their paths end.
            for (const Edge& edge : edges[i]) {
                if (r.Paths == 0) break;
                const int from = static_cast<int>(i);
                if (edge.To < 0) report.Broken.push_back({blocks[i]->Guid, edge.Target, edge.Answer, r.Paths});
                else if (IsBackEdge(from, edge.Answer)) report.Loops.push_back({blocks[i]->Guid, edge.Target, edge.Answer, r.Paths});
                else continue;
                report.Paths = AddCapped(report.Paths, r.Paths, report.IsCountCapped);
            }
        }
    }

    void AddEnding(size_t i, const Reach& r) {
        EndingPaths ending;
        ending.Block = blocks[i]->Guid;
        ending.Line = story.BlockLines.at(ending.Block);
        ending.Paths = r.Paths;
        // An ending no path reaches is still listed, with zero answers and no times, rather than
        // with the starting values of Reach.
        if (r.Paths > 0) {
            ending.FewestAnswers = r.FewestAnswers;
            ending.MostAnswers = r.MostAnswers;
            for (uint64_t count : r.ByAnswers) ending.ShortPaths = AddCapped(ending.ShortPaths, count, report.IsCountCapped);
            for (size_t l = 0; l < languages.size(); ++l) ending.Times.push_back({languages[l], r.Shortest[l], r.Longest[l]});
        }
        report.Paths = AddCapped(report.Paths, ending.Paths, report.IsCountCapped);
        report.ShortPaths = AddCapped(report.ShortPaths, ending.ShortPaths, report.IsCountCapped);
        report.Endings.push_back(std::move(ending));
    }

    const StoryScript& story;
    const std::vector<std::string>& languages;
    std::vector<const Block*> blocks; // document order
    std::unordered_map<engine::Guid, int> indexOf;
    std::vector<std::vector<Edge>> edges;
    std::vector<std::vector<engine::Ticks>> blockTimes;
    std::vector<int> order;
    std::vector<std::pair<int, int>> backEdges; // (block, answer)
    std::vector<Reach> reach;
    StoryPathsReport report;
};

} // namespace

StoryPathsReport StoryPaths::Explore(const StoryScript& story, const std::vector<std::string>& languages) {
    return Explorer(story, languages).Run();
}

engine::Ticks StoryPaths::BlockReadingTime(const Block& block) {
    engine::Ticks time = engine::TicksPerSecond;
    for (int k = 0; k < ScriptStepCount(block); ++k) time += block[k].Duration();
    return time;
}

// Needs a timed block, since untimed steps have a show delay of 0 as well. A timed block of 5
// steps whose last is the appended ending gives 4.
int StoryPaths::ScriptStepCount(const Block& block) {
    // The appended ending is the one step of a script block due at 0 (the script's steps start at 1 s).
    const bool hasAppendedEnding = block.Count() > 0 && block[block.Count() - 1].Type() == BlockItemType::Unknown &&
                                   block[block.Count() - 1].ShowDelay == 0;
    return block.Count() - (hasAppendedEnding ? 1 : 0);
}

} // namespace game
