// The simulated address space of the host interpreter. A variable gets a block of addresses the first time a program
// asks where it is, and from then on the bytes there are the bytes of its value, read from and written into the
// variable itself. Every other address is a byte that remembers what was POKEd there, 0 until then. A run starts with
// an empty space. On the GUI thread, like the rest of the interpreter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Where the first variable's block begins.
inline constexpr int64_t kFirstVariableAddress = 0x20010000;

// The layout that PEEK sees of a variable: numbers are 8 little-endian bytes (the double of a FLOAT, the exact
// integer of an INTEGER); a string is a 256-byte slot of its length and then its characters' low bytes.
inline constexpr int64_t kNumberSlot = 8;
inline constexpr int64_t kStringSlot = 256;

// The variable of that key at that level gets its block, or keeps the one it has. 0 when it does not exist there.
int64_t AssignVariableAddress(std::string_view key, int level);

// The address of the variable, element or whole array ("A()") named at the scan position; 0 after an error.
int64_t EvalVariableAddress();

// Reads "(name)" as well as "name": VARADDR is written both ways.
int64_t EvalVariableAddressArgument();

uint8_t PeekSimulatedByte(int64_t address);

// The low 8 bits. Raises "Cannot change a constant" for the bytes of a CONST.
void PokeByte(int64_t address, int64_t value);

// `count` bytes (1 to 8) from the address on, little-endian: 8 give the whole 64-bit pattern.
uint64_t PeekBytes(int64_t address, int count);
void PokeBytes(int64_t address, uint64_t value, int count);

} // namespace host
