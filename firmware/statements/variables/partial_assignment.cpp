#include "firmware/statements/variables/partial_assignment.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/variables.h"
#include "firmware/statements/variables/target_witness.h"

namespace fw {
namespace {

Variable FindTarget(Text text, int type, const char* wrong_type)
{
    const Variable target = FindWritable(text, kValueTypeMask, kMustExist);
    if (target.type != type)
        error(wrong_type);
    return target;
}

uint64_t WithAssignedBit(uint64_t word, Text bit_text, const TargetWitness* target = nullptr)
{
    const uint64_t mask = uint64_t{1} << getint(bit_text, 0, 63);
    const bool set = getint(GetAssignedValue(cmdline), 0, 1);
    if (target)
        target->RequireStillThere();
    return set ? word | mask : word & ~mask;
}

} // namespace

uint64_t g_flag = 0;

Arguments BracketedArguments(int minimum, int maximum)
{
    Text end = skipexpression(cmdline);
    while (*end == ',')
        end = skipexpression(end + 1);
    return Arguments(AsText(TempCString(TextView(cmdline, end))), minimum, maximum);
}

int AssignMiddle(const Arguments& args, std::span<uint8_t> storage, int length, const TargetWitness& target)
{
    const int start = args.Int(1, 1, length) - 1;
    const bool has_count = args.size() > 2;
    const int count = has_count ? args.Int(2, 0, length) : 0;
    if (start + count > length)
        error("Selection exceeds length of string");

    // A copy, since the text may be the target's own.
    std::string_view text = StringView(TempString(StringView(getstring(GetAssignedValue(cmdline)))));
    target.RequireStillThere();
    if (has_count) {
        const int new_length = length - count + text.size();
        if (new_length > static_cast<int>(storage.size()))
            error("String too long");
        std::memmove(storage.data() + start + text.size(), storage.data() + start + count, length - start - count);
        length = new_length;
    } else {
        text = text.substr(0, length - start);
    }
    std::ranges::copy(text, storage.begin() + start);
    return length;
}

// MID$(string$, start [, count]) = text$
void cmd_mid()
{
    const Arguments args = BracketedArguments(2, 3);
    const Variable target = FindTarget(args[0], kTypeString, "Not a string");
    uint8_t* string = target.String();
    string[0] = AssignMiddle(args, {string + 1, target.size}, string[0], TargetWitness(*target.slot));
}

// BYTE(string$, position) = value
void cmd_byte()
{
    const Arguments args = BracketedArguments(2, 2);
    const Variable target = FindTarget(args[0], kTypeString, "Not a string");
    const TargetWitness witness(*target.slot);
    uint8_t* string = target.String();
    const int position = args.Int(1, 1, string[0]);
    const int byte = getint(GetAssignedValue(cmdline), 0, 255);
    witness.RequireStillThere();
    string[position] = byte;
}

// BIT(integer%, bit) = value
void cmd_bit()
{
    const Arguments args = BracketedArguments(2, 2);
    const Variable target = FindTarget(args[0], kTypeInteger, "Not an integer");
    const TargetWitness witness(*target.slot);
    target.Integer() = WithAssignedBit(target.Integer(), args[1], &witness);
}

// FLAG(bit) = value
void cmd_flag()
{
    g_flag = WithAssignedBit(g_flag, cmdline);
}

// FLAGS = value
void cmd_flags()
{
    if (*cmdline != tokenEQUAL)
        SyntaxError();
    g_flag = getinteger(cmdline + 1);
}

// FLAG(bit)
void fun_flag()
{
    const int64_t bit = getint(ep, 0, 63);
    ReturnInteger(g_flag >> bit & 1);
}

} // namespace fw
