// A light scan of a program's block structure, which must cope with a program that is half written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class BlockKind { Sub, Function, Csub, Type, For, Do, While, Select, If };

struct GuideLevel {
    int depth = 0;
    bool is_header = false; // the line opens a block, or the next branch of one

    bool operator==(const GuideLevel&) const = default;
};

// One level for each line of the program.
std::vector<GuideLevel> ScanGuideLevels(std::string_view program);

struct BlockCloser {
    BlockKind kind;
    std::string text; // "NEXT i"
};

// The statement that would close the block which this line opens, or nothing when it opens none.
// It is in capitals when `capitals` is set, else in the letter case of the opening keyword.
std::optional<BlockCloser> GetBlockCloser(std::string_view line, bool capitals);

// Whether the block that the line (counted from 0) opens still lacks its closing statement.
bool BlockNeedsClosing(std::string_view program, int line, BlockKind kind);

} // namespace host
