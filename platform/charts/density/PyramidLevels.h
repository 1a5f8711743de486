#pragma once

#include <cstddef>
#include <vector>

/// The levels of a summary pyramid over blocks of points, for any node type
/// and the merge of two neighbouring nodes: node j of level 0 sums up block
/// j, node j of level k the pair 2j, 2j + 1 of level k - 1. Only complete
/// blocks and pairs are held. Pushing the next block's node keeps every level
/// up to date in amortised O(1), as each node climbs at most once.
template <class Node, class Merge> class PyramidLevels {
public:
    /// Forgets every node and makes each level's room for `blocks` blocks at
    /// once, so that building over them costs no regrowth.
    void Reset(std::size_t blocks) {
        levels_.clear();
        for (std::size_t count = blocks; count > 0; count /= 2) {
            levels_.emplace_back().reserve(count);
        }
    }
    /// Forgets every node and its memory.
    void Clear() { levels_ = {}; }
    /// Takes in the summary of the next block.
    void Push(const Node& node) { PushAt(0, node); }

    std::size_t Levels() const { return levels_.size(); }
    std::size_t Nodes(std::size_t level) const { return levels_[level].size(); }
    const Node& At(std::size_t level, std::size_t index) const { return levels_[level][index]; }

    /// Bytes held by the nodes and their lists.
    std::size_t MemoryBytes() const {
        std::size_t bytes = levels_.capacity() * sizeof(std::vector<Node>);
        for (const std::vector<Node>& nodes : levels_) {
            bytes += nodes.capacity() * sizeof(Node);
        }
        return bytes;
    }

private:
    void PushAt(std::size_t level, const Node& node) {
        if (levels_.size() == level) {
            levels_.emplace_back();
        }
        std::vector<Node>& nodes = levels_[level];
        nodes.push_back(node);
        if (nodes.size() % 2 == 0) {
            PushAt(level + 1, Merge{}(nodes[nodes.size() - 2], nodes.back()));
        }
    }

    std::vector<std::vector<Node>> levels_;
};
