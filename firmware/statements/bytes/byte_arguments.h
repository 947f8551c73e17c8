// Rows of bytes as programs hand them to the checksums, BASE64 and AES: a one-dimensional integer or float array with
// one byte value an element (a float is truncated), or the characters of a string variable.
#pragma once

#include <cstdint>
#include <span>

#include "common/codec/aes128.h"
#include "firmware/interpreter/array_arguments.h"

namespace fw {

struct ByteArgument {
    DataArgument data;

    int size() const { return data.length; }
    // An element as the program wrote it; a float truncated toward zero, and one beyond any integer as -1.
    int64_t Value(int index) const;
    bool InByteRange() const;
    // A copy in temporary memory: "`out_of_range`" unless every value is 0 to 255.
    uint8_t* Copy(const char* out_of_range) const;
};

ByteArgument ParseBytes(Text text, int length = 0);

// Where a result goes: an array of byte values, or a string variable, which takes at most `limit` characters.
struct ByteSink {
    NumberArray array; // when `string` is null
    uint8_t* string = nullptr;
    int limit = 0;
};

// Writes the prefix and then the data. A string that cannot hold them is "Too many elements for string output".
void returnAES(const ByteSink& sink, std::span<const uint8_t> prefix, std::span<const uint8_t> data);

ByteSink ParseByteSink(Text text, int argument);

// ENCODE (true) or DECODE (false) at `text`, which moves behind it; `other` is the message for another word.
bool Base64Direction(Text& text, void (*other)());

// The modes of AES128, as ENCRYPT CBC and its like name them.
struct AesForm {
    const char* keyword;
    common::AesDirection direction;
    common::AesMode mode;

    bool Encrypts() const { return direction == common::AesDirection::Encrypt; }
    bool Chained() const { return mode != common::AesMode::Ecb; } // by a vector, which travels before the data
};

// The mode at `text`, which moves behind it; null for another word.
const AesForm* MatchAesForm(Text& text);

// A key or initialisation vector of 16 bytes, from an array or a string.
common::AesBlock ParseAesBlock(Text text, const char* wrong_length);

// 32 random bits from the operating system's generator, so that they differ from one start to the next as well.
uint32_t getrnd();

// 16 bytes, each the low eight bits of one getrnd().
common::AesBlock RandomVector();

} // namespace fw
