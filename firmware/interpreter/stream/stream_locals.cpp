#include "firmware/interpreter/stream/stream_locals.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/calls/local_lists.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/stream/stream_image.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/declarations.h"

namespace fw::stream {
namespace {

constexpr int kMostStatics = 40; // as many as the compiler puts in one statement

uint16_t WordAt(const uint8_t* words, int index)
{
    return Read<uint16_t>(words + 2 * index);
}

// Makes the local that the two name words at `words` name in `statement`.
VarSlot& RBLocalMake(Text statement, const uint8_t* words)
{
    if (g_LocalIndex == 0)
        error("Invalid here");
    static constexpr int kDeclaredTypes[] = {0, kTypeInteger, kTypeFloat, kTypeString};
    const uint16_t name_word = WordAt(words, 0);
    const int declared = kDeclaredTypes[name_word >> kDeclaredTypeShift & 3];
    // As LOCAL's list takes them: a type that the statement declares is explicit, else the default applies.
    const int type = declared ? declared | kTypeExplicit : DefaultType;
    const Text start = statement + (name_word & kNameOffsetMask);
    const Text end = statement + WordAt(words, 1);
    // A plain numeric name goes the short way, but for the profiler, which counts the lookups by name.
    const Text suffix = IsSymbolReference(*start) ? start + SymbolReferenceSize(*start) : nullptr;
    if (suffix && end == suffix + IsTypeSuffix(*suffix) && !g_option_profiling) {
        g_StructArg = -1;
        if (const Variable local = findvar_local(start, type | kDeclare | kPlainRedeclared | kDeclareLocal, true))
            return *local.slot;
    }
    uint8_t name[kLineBufferSize];
    *std::copy(start, end, name) = 0;
    return DeclareVariable(name, type, -1, kDeclareLocal);
}

} // namespace

const uint8_t* RBLocal(Text statement, const uint8_t* words, int count)
{
    // A list of names of no declared type is made as the text makes it, but for the profiler, as above.
    bool plain = count > 0 && !g_option_profiling;
    for (int i = 0; plain && i < count; ++i)
        plain = (WordAt(words, 2 * i) >> kDeclaredTypeShift & 3) == 0;
    if (plain) {
        // As the text's LOCAL makes them, a level that a frame made staying one frame's, so that the records after
        // this one find the locals by their places at every depth of a recursion.
        const Text list = statement + (WordAt(words, 0) & kNameOffsetMask);
        const LevelFrame* here = nullptr;
        const uint32_t frame = SymFrameHere(here); // 0 at the program's level, which no frame makes
        const int from = g_Localvarcnt;
        if (MakeLocalList(list, count)) {
            if (frame != 0)
                SymNoteFrameGrown(frame, from, list);
            return words + 4 * count;
        }
    }
    for (int i = 0; i < count; ++i, words += 4)
        RBLocalMake(statement, words);
    return words;
}

LocalTarget RBLocalV(Text statement, const uint8_t* words)
{
    VarSlot& local = RBLocalMake(statement, words);
    return {local.Data(), static_cast<uint32_t>(local.ValueType() | local.size << kLocalLengthShift)};
}

void RBLocalSet(void* destination, uint32_t type_word, Value value)
{
    const int type = type_word & kValueTypeMask;
    if (type == kTypeString) {
        StoreString(static_cast<uint8_t*>(destination), StringView(value.AsString()),
                    static_cast<int>(type_word >> kLocalLengthShift));
        return;
    }
    const Value number = type == kTypeFloat ? Value::Float(value.AsFloat()) : Value::Integer(value.AsInteger());
    std::memcpy(destination, &number.i, sizeof number.i);
}

bool RBStatic(Text statement, const uint8_t* words, int count)
{
    if (g_LocalIndex == 0 || count > kMostStatics)
        return false;
    std::array<VarSlot*, kMostStatics> globals;
    for (int i = 0; i < count; ++i) {
        if (!(globals[i] = ExistingStatic(statement + WordAt(words, i))))
            return false;
    }
    for (int i = 0; i < count; ++i)
        StaticLink(statement + WordAt(words, i), *globals[i]);
    return true;
}

} // namespace fw::stream
