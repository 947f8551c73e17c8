// LONGSTRING subcommand arguments, and LMID( ) = ...
#include <algorithm>
#include <cstring>

#include "common/codec/aes128.h"
#include "common/codec/base64.h"
#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/statements/bytes/byte_arguments.h"
#include "firmware/statements/variables/partial_assignment.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/text/long_string.h"

namespace fw {
namespace {

constexpr const char* kArrayTooSmall = "Integer array too small";

std::string_view Characters(Text text)
{
    return StringView(getstring(text));
}

// A count of bytes to take from a long string: "Number out of bounds" unless it is one that the string could hold.
int CountWithin(Text text, const LongString& source)
{
    const int64_t count = getinteger(text);
    if (count < 0 || count > source.capacity())
        StandardError(Err::NumberOutOfBounds);
    return static_cast<int>(count);
}

// LONGSTRING SETBYTE a(), position, byte
void SetByte(Text text)
{
    const Arguments args = LongStringPieces(text, {5});
    const LongString string = GetWritableLongString(args[0]);
    const int position = args.Int(1, g_OptionBase, g_OptionBase + string.capacity() - 1) - g_OptionBase;
    string.data()[position] = args.Int(2, 0, 255);
}

// LONGSTRING APPEND a(), text$
void Append(Text text)
{
    const Arguments args = LongStringPieces(text, {3});
    GetWritableLongString(args[0]).Append(Characters(args[1]), kArrayTooSmall);
}

// LONGSTRING TRIM a(), count
void Trim(Text text)
{
    const Arguments args = LongStringPieces(text, {3});
    const LongString string = GetWritableLongString(args[0]);
    const int length = string.size();
    const int count = args.Int(1, 1, length);
    std::memmove(string.data(), string.data() + count, length - count);
    string.Resize(length - count);
}

// LONGSTRING REPLACE a(), text$, position
void Replace(Text text)
{
    const Arguments args = LongStringPieces(text, {5});
    const LongString string = GetWritableLongString(args[0]);
    const std::string_view replacement = Characters(args[1]);
    const int position = args.Int(2, 1, string.size() - static_cast<int>(replacement.size()) + 1);
    std::memmove(string.data() + position - 1, replacement.data(), replacement.size());
}

// LONGSTRING LOAD a(), count, text$
void Load(Text text)
{
    const Arguments args = LongStringPieces(text, {5});
    const LongString string = GetWritableLongString(args[0]);
    const int count = args.Int(1, 0, INT32_MAX);
    string.Assign(Characters(args[2]).substr(0, count), kArrayTooSmall);
}

// What LEFT, RIGHT and MID make of the source: a part of it, which may be the destination's own bytes.
void TakePart(const LongString& destination, const LongString& source, int start, int count)
{
    destination.Assign({AsChars(source.data()) + start, static_cast<size_t>(count)});
}

// LONGSTRING LEFT d(), s(), count
void Left(Text text)
{
    const Arguments args = LongStringPieces(text, {5});
    const LongString destination = GetWritableLongString(args[0]);
    const LongString source = GetLongString(args[1], 2);
    TakePart(destination, source, 0, std::min(CountWithin(args[2], source), source.size()));
}

// LONGSTRING RIGHT d(), s(), count
void Right(Text text)
{
    const Arguments args = LongStringPieces(text, {5});
    const LongString destination = GetWritableLongString(args[0]);
    const LongString source = GetLongString(args[1], 2);
    const int count = std::min(CountWithin(args[2], source), source.size());
    TakePart(destination, source, source.size() - count, count);
}

// LONGSTRING MID d(), s(), start [, count]
void Mid(Text text)
{
    const Arguments args = LongStringPieces(text, {5, 7});
    const LongString destination = GetWritableLongString(args[0]);
    const LongString source = GetLongString(args[1], 2);
    const int start = args.Int(2, 1, source.size()) - 1;
    const int rest = source.size() - start;
    TakePart(destination, source, start, args.Has(3) ? std::min(CountWithin(args[3], source), rest) : rest);
}

// LONGSTRING CLEAR a()
void Clear(Text text)
{
    const Arguments args = LongStringPieces(text, {1});
    GetWritableLongString(args[0]).Resize(0);
}

// LONGSTRING RESIZE a(), length
void Resize(Text text)
{
    const Arguments args = LongStringPieces(text, {3});
    const LongString string = GetWritableLongString(args[0]);
    string.Resize(args.Int(1, 0, string.capacity()));
}

// LONGSTRING UCASE a() | LCASE a()
template <bool kUpper>
void ChangeCase(Text text)
{
    const Arguments args = LongStringPieces(text, {1});
    for (uint8_t& byte : GetWritableLongString(args[0]).bytes())
        byte = kUpper ? common::ToUpper(byte) : common::ToLower(byte);
}

// LONGSTRING PRINT [#n,] a() [;]
void Print(Text text)
{
    const ArgumentItems items = makeargs(text, 4, {',', ';'});
    int fnbr = 0;
    int next = 0;
    if (*items[0] == '#') {
        fnbr = getinteger(items[0] + 1);
        if (*items[1] != ',')
            SyntaxError();
        next = 2;
    }
    const LongString string = GetLongString(items[next]);
    const bool line_end = *items[next + 1] != ';';
    if (items.count() > next + 1 + !line_end)
        SyntaxError();
    CheckFileNumber(fnbr);
    for (const uint8_t byte : string.bytes())
        KXfputc(byte, fnbr);
    if (line_end) {
        KXfputc('\r', fnbr);
        KXfputc('\n', fnbr);
    }
}

// LONGSTRING COPY d(), s()
void Copy(Text text)
{
    const Arguments args = LongStringPieces(text, {3});
    const LongString destination = GetWritableLongString(args[0]);
    destination.Assign(GetLongString(args[1], 2).view());
}

// LONGSTRING CONCAT d(), s()
void Concat(Text text)
{
    const Arguments args = LongStringPieces(text, {3});
    const LongString destination = GetWritableLongString(args[0]);
    destination.Append(GetLongString(args[1], 2).view());
}

struct LongAesCall {
    const AesForm* form;
    common::AesBlock key;
    common::AesBlock vector; // for decryption, the first block of the input
    LongString in;
    LongString out;
};

// The mode and the arguments of LONGSTRING AES128, all checked.
LongAesCall parselongAES(Text text)
{
    const AesForm* form = MatchAesForm(text);
    if (!form)
        SyntaxError();
    const bool chained = form->Chained();
    const bool encrypts = form->Encrypts();
    const Arguments args(text, 8);
    if (args.items() != 5 && !(args.items() == 7 && chained && encrypts))
        SyntaxError();

    LongAesCall call = {form,
                        ParseAesBlock(args[0], "Key must be 16 elements long"),
                        {},
                        GetLongString(args[1], 2),
                        GetWritableLongString(args[2], 3)};
    const int length = call.in.size();
    // An empty input would leave a vector of -16 bytes to decrypt.
    if (length % common::kAesBlockSize != 0 || (chained && !encrypts && length < 16))
        error("input must be multiple of 16 elements long");
    const int header = !chained ? 0 : encrypts ? 16 : -16;
    if (length + header > call.out.capacity())
        error("Output array too small");
    if (chained && encrypts)
        call.vector =
            args.Has(3) ? ParseAesBlock(args[3], "Initialisation vector must be 16 elements long") : RandomVector();
    if (chained && !encrypts)
        std::memcpy(call.vector.data(), call.in.data(), call.vector.size());
    return call;
}

// LONGSTRING AES128 mode key, in(), out() [, vector]. Encryption puts the vector in front of the cipher text, and
// decryption takes it from there.
void Aes128(Text text)
{
    const LongAesCall call = parselongAES(text);
    const bool vector_first = call.form->Chained() && call.form->Encrypts();
    const int skipped = call.form->Chained() && !call.form->Encrypts() ? 16 : 0;
    // In a copy, since out() may be in().
    const int length = call.in.size() - skipped;
    const std::span<uint8_t> work(GetTempArray<uint8_t>(length + 1), length);
    std::memcpy(work.data(), call.in.data() + skipped, length);
    common::Aes128(call.form->direction, call.form->mode, call.key, call.vector, work);
    const int written = vector_first ? 16 : 0;
    if (vector_first)
        std::memcpy(call.out.data(), call.vector.data(), call.vector.size());
    std::memcpy(call.out.data() + written, work.data(), work.size());
    call.out.Resize(written + length);
}

// LONGSTRING BASE64 ENCODE in(), out() | DECODE in(), out()
void Base64(Text text)
{
    const bool encode = Base64Direction(text, SyntaxError);
    const Arguments args = LongStringPieces(text, {3});
    const LongString in = GetLongString(args[0]);
    const LongString out = GetWritableLongString(args[1], 2);
    const size_t needed = encode ? common::b64e_size(in.size()) : common::b64d_size(in.size());
    if (needed > static_cast<size_t>(out.capacity()))
        StandardError(Err::DestinationTooSmall);
    // The codec may write a little beyond what it returns only into its own copy.
    auto* copy = GetTempArray<uint8_t>(in.size() + 1);
    std::memcpy(copy, in.data(), in.size());
    const std::span<const uint8_t> input(copy, in.size());
    out.Resize(encode ? common::b64_encode(input, out.data()) : common::b64_decode(input, out.data()));
}

} // namespace

// LONGSTRING subcommand arguments
void cmd_longString()
{
    static constexpr Subcommand kForms[] = {
        {"SETBYTE", SetByte},
        {"APPEND", Append},
        {"TRIM", Trim},
        {"REPLACE", Replace},
        {"LOAD", Load},
        {"LEFT", Left},
        {"RIGHT", Right},
        {"MID", Mid},
        {"CLEAR", Clear},
        {"RESIZE", Resize},
        {"UCASE", ChangeCase<true>},
        {"LCASE", ChangeCase<false>},
        {"PRINT", Print},
        {"COPY", Copy},
        {"CONCAT", Concat},
        {"AES128", Aes128},
        {"BASE64", Base64},
    };
    if (!TrySubcommand(cmdline, kForms))
        error("Invalid option");
}

// LMID(a(), start [, count]) = text$
void cmd_lmid()
{
    const Arguments args = BracketedArguments(2, 3);
    if (args.items() != 3 && args.items() != 5)
        StandardError(Err::ArgumentCount);
    const LongString string = GetWritableLongString(args[0]);
    const TargetWitness witness(LastSlot());
    string.Resize(AssignMiddle(args, {string.data(), static_cast<size_t>(string.capacity())}, string.size(), witness));
}

} // namespace fw
