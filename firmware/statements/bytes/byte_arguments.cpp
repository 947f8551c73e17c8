/*
 * Reads BASIC arguments as rows of numbers and writes byte results back to a program's array or
 * string. ParseBytes only locates the elements and settles their number; the range check waits
 * until Copy, which moves the values into temporary memory. ParseByteSink finds the destination
 * and returnAES fills it, checking the room in a string but leaving an array's size to the caller.
 * The keyword matchers move the text pointer on, so they must run before the arguments behind the
 * keyword are split.
 */
#include "firmware/statements/bytes/byte_arguments.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/subcommands.h"
#include "firmware/interpreter/variables.h"
#include "platform/random_bytes.h"

namespace fw {

int64_t ByteArgument::Value(int index) const
{
    // Byte 0 of a string holds its length, so element 0 is byte 1.
    if (data.string)
        return data.string[1 + index];
    if (data.numbers.is_integer)
        return data.numbers.integers()[index];
    const double number = std::trunc(data.numbers.floats()[index]);
    // The bound keeps the cast within int64_t. A NaN fails both comparisons and also gives -1,
    // which the range check then refuses; 255.9 was truncated to 255 and passes.
    return number >= -0x1p62 && number <= 0x1p62 ? static_cast<int64_t>(number) : -1;
}

bool ByteArgument::InByteRange() const
{
    for (int i = 0; i < size(); ++i) {
        if (Value(i) < 0 || Value(i) > 255)
            return false;
    }
    return true;
}

uint8_t* ByteArgument::Copy(const char* out_of_range) const
{
    if (!InByteRange())
        error(out_of_range);
    auto* bytes = GetTempArray<uint8_t>(size() + 1);
    for (int i = 0; i < size(); ++i)
        bytes[i] = static_cast<uint8_t>(Value(i));
    return bytes;
}

ByteArgument ParseBytes(Text text, int length)
{
    text = SkipSpaces(text);
    // Only a name that fills the whole argument is taken as a variable. K$ alone goes to parseany,
    // while K$ + "x" leaves text behind the name and is evaluated as a string expression.
    if (StartsName(*text) && *SkipSpaces(skipvar(text, true)) == 0)
        return {parseany(text, length)};
    // A string expression, such as a literal key.
    uint8_t* string = TempString(StringView(getstring(text)));
    if (length > string[0])
        error("String size");
    // A length of 0 means the whole string; with length 4, a string of 10 characters gives its
    // first 4.
    return {{.string = string, .length = length ? length : string[0]}};
}

void returnAES(const ByteSink& sink, std::span<const uint8_t> prefix, std::span<const uint8_t> data)
{
    if (uint8_t* string = sink.string) {
        if (prefix.size() + data.size() > static_cast<size_t>(sink.limit))
            error("Too many elements for string output");
        // Either part may be empty, with no pointer behind it.
        std::ranges::copy(prefix, string + 1);
        std::ranges::copy(data, string + 1 + prefix.size());
        string[0] = static_cast<uint8_t>(prefix.size() + data.size());
        return;
    }
    // The index runs on across both parts: a prefix of 16 bytes fills elements 0 to 15 and the
    // data starts at 16.
    int index = 0;
    for (const std::span<const uint8_t> part : {prefix, data}) {
        for (const uint8_t byte : part)
            sink.array.SetInteger(index++, byte);
    }
}

ByteSink ParseByteSink(Text text, int argument)
{
    // A string need not exist yet; an array must.
    const Variable variable = FindVariable(text, CheckEmpty(text) ? kMustExist | kWholeArray : kFindOrCreate);
    // A string array fails this test and goes to parsenumberarray with everything else.
    if (variable.IsString() && !variable.slot->IsArray()) {
        if (variable.slot->IsConstant())
            StandardError(Err::CannotChangeConstant);
        return {.string = variable.String(), .limit = variable.size};
    }
    return {.array = parsenumberarray(text, {.argument = argument, .rank = 1, .writable = true})};
}

common::AesBlock ParseAesBlock(Text text, const char* wrong_length)
{
    const ByteArgument bytes = ParseBytes(text);
    if (bytes.size() != common::kAesBlockSize)
        error(wrong_length);
    common::AesBlock block;
    std::memcpy(block.data(), bytes.Copy("Key number out of bounds 0-255"), block.size());
    return block;
}

bool Base64Direction(Text& text, void (*other)())
{
    static constexpr KeywordValue<bool> kDirections[] = {{"ENCODE", true}, {"DECODE", false}};
    const auto* row = MatchKeyword(text, kDirections);
    // `other` must not return, because the row is dereferenced next.
    if (!row)
        other();
    return row->value;
}

const AesForm* MatchAesForm(Text& text)
{
    static constexpr AesForm kForms[] = {
        {"ENCRYPT CBC", common::AesDirection::Encrypt, common::AesMode::Cbc},
        {"DECRYPT CBC", common::AesDirection::Decrypt, common::AesMode::Cbc},
        {"ENCRYPT ECB", common::AesDirection::Encrypt, common::AesMode::Ecb},
        {"DECRYPT ECB", common::AesDirection::Decrypt, common::AesMode::Ecb},
        {"ENCRYPT CTR", common::AesDirection::Encrypt, common::AesMode::Ctr},
        {"DECRYPT CTR", common::AesDirection::Decrypt, common::AesMode::Ctr},
    };
    return MatchKeyword(text, kForms);
}

uint32_t getrnd()
{
    uint32_t bits;
    platform::FillRandomBytes({reinterpret_cast<uint8_t*>(&bits), sizeof bits});
    return bits;
}

common::AesBlock RandomVector()
{
    common::AesBlock vector;
    for (uint8_t& byte : vector)
        byte = static_cast<uint8_t>(getrnd());
    return vector;
}

} // namespace fw
