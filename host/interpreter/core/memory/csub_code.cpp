// The machine code of the program's CSUBs in the simulated memory: they cannot run here, but a program may read its
// own code, as it can on the board.
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/memory/memory_access.h"
#include "host/interpreter/core/memory/simulated_memory.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/hooks.h"

namespace host {
namespace {

// Where the board keeps its CSUBs' code. Each is its words, the first one the entry's offset in words, and eight
// spare bytes.
constexpr int64_t kFirstCsubAddress = 0x10080000;

struct CsubPlacement {
    NameMap<int64_t> entry;
    int64_t next_address = kFirstCsubAddress;
};

CsubPlacement g_placement;

const RunReset kReset{[] { g_placement = {}; }};

std::string ScanCsubName()
{
    if (PeekChar() != '"')
        return ScanName();
    return ToUpperName(TrimSpaces(EvalString()));
}

int64_t PlaceCsubCode(const std::vector<uint32_t>& words)
{
    const int64_t base = g_placement.next_address;
    for (size_t i = 0; i < words.size(); ++i)
        PokeBytes(base + 4 * static_cast<int64_t>(i), words[i], 4);
    g_placement.next_address = base + 4 * static_cast<int64_t>(words.size()) + 8;
    return base + 4 + 4 * static_cast<int64_t>(words.empty() ? 0 : words.front());
}

} // namespace

int64_t CsubCodeAddress()
{
    const std::string name = ScanCsubName();
    if (ErrorPending())
        return 0;
    const auto code = g_CsubCode.find(name);
    if (!Require(code != g_CsubCode.end(), "Syntax error: " + name + " is not a CSUB"))
        return 0;
    auto [entry, is_new] = g_placement.entry.try_emplace(name, 0);
    if (is_new)
        entry->second = PlaceCsubCode(code->second);
    return entry->second;
}

} // namespace host
