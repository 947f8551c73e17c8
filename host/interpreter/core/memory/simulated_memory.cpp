/*
 * Maps numeric addresses onto live variables and, outside them, onto sparse pages of plain bytes.
 * Asking for a variable's address creates a block that records its key, scope level and layout,
 * but no pointer to the variable. Each byte access first looks for a block around the address,
 * then looks the variable up again by key and level, and reads or changes its value in place;
 * without a block it goes to the pages. Wider accesses are built from single bytes. Blocks and
 * pages last until the run reset empties them.
 */
#include "host/interpreter/core/memory/simulated_memory.h"

#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/variables/scopes.h"

#include <array>
#include <bit>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace host {
namespace {

// A variable that has an address. The shape is the array's when the block was made: later REDIMs do not move
// elements to other addresses.
struct SimAddressBlock {
    std::string key; // "X", "N%", "S$" or "A()"
    // Together with the key this identifies the block, so equal names at different scope levels
    // have different addresses.
    int level = 0;
    int64_t base = 0;
    // In bytes, without the rounding and the gap that AddBlock adds.
    int64_t size = 0;
    int64_t element_size = kNumberSlot;
    ValueType type = ValueType::Float;
    ArrayShape shape; // dims 0 for a scalar
};

// The bytes outside every block, in pages, so that filling a large area costs a byte a byte.
constexpr int64_t kPokedPageSize = 4096;
using PokedPage = std::array<uint8_t, kPokedPageSize>;

struct SimulatedMemory {
    std::vector<SimAddressBlock> blocks;                           // in the order they were made
    // Ordered by base, so that IsArrayAddress can find the nearest block at or below an address.
    std::map<int64_t, size_t> block_at;                            // base to index; blocks never overlap
    std::unordered_map<int64_t, std::unique_ptr<PokedPage>> poked; // by page number
    int64_t next_address = kFirstVariableAddress;
};

SimulatedMemory g_memory;

const RunReset kReset{[] { g_memory = {}; }};

// The page and the place in it; floor division, so that negative addresses have pages of their own.
std::pair<int64_t, size_t> PokedPlace(int64_t address)
{
    // Address -1 lies in page -1 at place 4095, and -4097 in page -2 at place 4095. Adding 1
    // before negating keeps the smallest 64-bit address from overflowing.
    const int64_t page = address >= 0 ? address / kPokedPageSize : -((-(address + 1)) / kPokedPageSize) - 1;
    return {page, static_cast<size_t>(address - page * kPokedPageSize)};
}

int64_t RoundUpTo16(int64_t n)
{
    return (n + 15) / 16 * 16;
}

// The block that holds the address, if a variable has one there.
const SimAddressBlock* IsArrayAddress(int64_t address)
{
    // The first block that begins beyond the address; the one before it is the only candidate,
    // since blocks do not overlap.
    auto after = g_memory.block_at.upper_bound(address);
    if (after == g_memory.block_at.begin())
        return nullptr;
    const SimAddressBlock& block = g_memory.blocks[std::prev(after)->second];
    // An address in the gap after a block belongs to no variable and falls through to the pages.
    // The pointer goes into a vector, so it must not be kept across a call to AddBlock.
    return address < block.base + block.size ? &block : nullptr;
}

// The variable that holds the byte, or nullptr when it has gone (or, for an element, was never used and `create`
// is false).
SimVar* FindArrayElementAtAddress(const SimAddressBlock& block, int64_t address, bool create)
{
    Variable* variable = FindVariableInScope(block.level, block.key);
    // A scalar that has gone is made again by a POKE, but only if its scope level still exists. A
    // read leaves it absent.
    if (block.shape.dims == 0) {
        if (!variable && create && block.level <= g_ScopeLevel)
            variable = &AddVariable(block.level, InternKey(block.key), block.type);
        return variable ? &variable->value : nullptr;
    }
    if (!variable)
        return nullptr;
    // The block's own shape turns the address into an index, and the array's present shape then
    // decides whether that index still exists. Byte 20 of a number block belongs to element 2,
    // since 20 / 8 = 2, and is byte 4 within it.
    const ArrayIndex index = block.shape.IndexOf((address - block.base) / block.element_size);
    if (!variable->Shape().Contains(index) || !variable->array.HasSlot(index))
        return nullptr;
    if (create)
        return &variable->array.Touch(index);
    // The const is cast away only to share the return type; the caller that passes false for
    // `create` just reads through the pointer.
    return const_cast<SimVar*>(variable->array.Find(index));
}

uint8_t ByteOfNumber(uint64_t bits, int64_t offset)
{
    // Offset 0 is the lowest byte: 0x0102 gives 2, then 1. The test also avoids a shift by 64 bits
    // or more, which is undefined.
    return offset < 8 ? static_cast<uint8_t>(bits >> (8 * offset)) : 0;
}

// The caller keeps the offset below 8. Putting 0xFF at offset 1 of 0x1234 gives 0xFF34.
uint64_t WithByte(uint64_t bits, int64_t offset, uint8_t byte)
{
    const int shift = static_cast<int>(8 * offset);
    return (bits & ~(uint64_t{0xFF} << shift)) | (uint64_t{byte} << shift);
}

uint8_t PeekVariableByte(const SimVar& variable, int64_t offset)
{
    if (variable.IsString()) {
        if (offset == 0)
            return static_cast<uint8_t>(variable.text.size());
        // Characters start at offset 1, and the slot reads as zeros past the text: "Hi" is 2, 72,
        // 105, 0 and so on.
        return offset <= static_cast<int64_t>(variable.text.size()) ? static_cast<uint8_t>(variable.text[offset - 1])
                                                                    : 0;
    }
    if (variable.IsInteger())
        return ByteOfNumber(static_cast<uint64_t>(variable.integer), offset);
    return ByteOfNumber(std::bit_cast<uint64_t>(variable.number), offset);
}

// The length byte decides a string's length; its other bytes change characters that exist, and a zero byte is not
// stored, since a text cannot end inside its length.
void PokeVariableByte(SimVar& variable, int64_t offset, uint8_t byte)
{
    if (variable.IsString()) {
        // A longer length pads with spaces, so 5 poked into "Hi" gives "Hi" and three spaces. To
        // build a string, a program has to poke the length before the characters, because those
        // beyond the present length are dropped.
        if (offset == 0)
            variable.text.resize(byte, u' ');
        else if (offset <= static_cast<int64_t>(variable.text.size()) && byte != 0)
            variable.text[offset - 1] = byte;
    } else if (offset < 8) {
        // The variable keeps its type, and only the matching field changes. Each byte takes effect
        // at once, so a wider POKE passes through intermediate values.
        if (variable.IsInteger())
            variable.integer = static_cast<int64_t>(WithByte(static_cast<uint64_t>(variable.integer), offset, byte));
        else
            variable.number = std::bit_cast<double>(WithByte(std::bit_cast<uint64_t>(variable.number), offset, byte));
    }
}

int64_t AddBlock(SimAddressBlock block)
{
    block.base = g_memory.next_address;
    // Rounding keeps every base a multiple of 16, and the extra 16 bytes separate neighbours and
    // give even an empty block a base of its own. An 8-byte scalar at 0x20010000 puts the next
    // block at 0x20010020.
    g_memory.next_address = block.base + RoundUpTo16(block.size) + 16;
    // The index is the vector's size before the push, so this line must come first.
    g_memory.block_at[block.base] = g_memory.blocks.size();
    g_memory.blocks.push_back(std::move(block));
    return g_memory.blocks.back().base;
}

} // namespace

int64_t AssignVariableAddress(std::string_view key, int level)
{
    // The search comes before the check that the variable exists, so a variable that went and came
    // back under the same key and level has its old address.
    for (const SimAddressBlock& block : g_memory.blocks)
        if (block.key == key && block.level == level)
            return block.base;
    const Variable* variable = FindVariableInScope(level, key);
    if (!variable)
        return 0;
    SimAddressBlock block{.key = std::string(key), .level = level, .type = variable->value.type};
    block.element_size = variable->value.IsString() ? kStringSlot : kNumberSlot;
    int64_t count = 1;
    if (variable->IsArray()) {
        block.shape = variable->Shape();
        count = block.shape.Count();
    }
    // An array of 11 numbers takes 88 bytes, and one of 11 strings 2816.
    block.size = count * block.element_size;
    return AddBlock(std::move(block));
}

int64_t EvalVariableAddress()
{
    const std::string name = ScanName();
    if (!Require(!name.empty(), "Variable name expected"))
        return 0;
    if (!AcceptText("(")) {
        const int level = FindVariableScope(name);
        return Require(level >= 0, name + " is not declared") ? AssignVariableAddress(name, level) : 0;
    }
    const std::string key = name + "()";
    const int level = FindVariableScope(key);
    if (!Require(level >= 0, "Array " + name + " is not declared"))
        return 0;
    const int64_t base = AssignVariableAddress(key, level);
    // Empty parentheses mean the whole array, whose address is that of its first element.
    if (AcceptText(")"))
        return base;
    const int option_base = g_InterpOptions.base;
    const int64_t first = EvalInteger() - option_base;
    const int64_t second = AcceptText(",") ? EvalInteger() - option_base : 0;
    if (!ExpectText(")"))
        return 0;
    const Variable* array = FindVariableInScope(level, key);
    // The first index varies fastest, so the second is multiplied by the extent of the first
    // dimension. With base 0 and a first bound of 3, a row has 4 elements, and element (1, 2) is
    // number 1 + 2 * 4 = 9, or 72 bytes into a number array.
    const int64_t row = array->Shape().d1 - option_base + 1;
    const int64_t slot = array->value.IsString() ? kStringSlot : kNumberSlot;
    return base + (first + second * row) * slot;
}

int64_t EvalVariableAddressArgument()
{
    if (PeekChar() != '(')
        return EvalVariableAddress();
    AcceptText("(");
    const int64_t address = EvalVariableAddress();
    return ExpectText(")") ? address : 0;
}

uint8_t PeekSimulatedByte(int64_t address)
{
    // Blocks take precedence: bytes poked at an address before a block was placed there no longer
    // show.
    if (const SimAddressBlock* block = IsArrayAddress(address)) {
        const SimVar* variable = FindArrayElementAtAddress(*block, address, false);
        return variable ? PeekVariableByte(*variable, (address - block->base) % block->element_size) : 0;
    }
    const auto [page, offset] = PokedPlace(address);
    const auto poked = g_memory.poked.find(page);
    return poked == g_memory.poked.end() ? 0 : (*poked->second)[offset];
}

void PokeByte(int64_t address, int64_t value)
{
    const auto byte = static_cast<uint8_t>(value & 0xFF);
    const SimAddressBlock* block = IsArrayAddress(address);
    if (!block) {
        const auto [page, offset] = PokedPlace(address);
        std::unique_ptr<PokedPage>& poked = g_memory.poked[page];
        // Only a write makes a page, and make_unique fills it with zeros, so its untouched bytes
        // read as they did before.
        if (!poked)
            poked = std::make_unique<PokedPage>();
        (*poked)[offset] = byte;
        return;
    }
    // When no variable or element can be found or made, the write is silently dropped.
    SimVar* variable = FindArrayElementAtAddress(*block, address, true);
    if (variable && Require(!variable->is_const, kCannotChangeConstant))
        PokeVariableByte(*variable, (address - block->base) % block->element_size, byte);
}

uint64_t PeekBytes(int64_t address, int count)
{
    uint64_t result = 0;
    // Starts at the highest address so that the lowest one ends up in the low byte: 34 12 gives
    // 0x1234. The bytes may come from different blocks or pages.
    for (int k = count - 1; k >= 0; --k)
        result = (result << 8) | PeekSimulatedByte(WrappingAdd(address, k));
    return result;
}

void PokeBytes(int64_t address, uint64_t value, int count)
{
    for (int k = 0; k < count; ++k, value >>= 8)
        PokeByte(WrappingAdd(address, k), static_cast<int64_t>(value & 0xFF));
}

} // namespace host
