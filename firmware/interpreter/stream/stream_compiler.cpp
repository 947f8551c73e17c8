// The statement compiler. Each rule takes the fast path only where the result is certain to be the one the text path
// gives; anything else leaves the record without code, and its handler runs it. The executor checks again at run time
// what was assumed here about the variables.

#include "firmware/interpreter/stream/stream_compiler.h"

#include <array>
#include <cstring>
#include <utility>

#include "common/text/ascii.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/stream/compiler_parts.h"
#include "firmware/interpreter/program/if_table.h"

namespace fw::stream {

constinit RBComp* walk = nullptr;

uint32_t KeyOf(Text p)
{
    return static_cast<uint32_t>(p - walk->image) | walk->image_key;
}

bool Shadowing()
{
    return RBMode == CompileMode::Shadow;
}

namespace {

// --- records -------------------------------------------------------------------------------------------------------

void Put(uint8_t*& out, const void* bytes, size_t length)
{
    std::memcpy(out, bytes, length);
    out += length;
}

void RBEmitWords(const uint8_t* bytes, uint32_t length)
{
    if (walk->writer)
        walk->writer->Record(bytes, length);
    walk->result.record_bytes += length;
}

// OPTION DEFAULT changes the type that the statements after it, in the order of the text, give a name without a
// suffix. A guess that the running program disproves costs a fall back, never a wrong result.
void NoteDefaultType(Text arguments)
{
    Text p = checkstring(arguments, "DEFAULT");
    if (!p)
        return;
    static constexpr std::pair<const char*, int> kTypes[] = {
        {"INTEGER", kTypeInteger}, {"FLOAT", kTypeFloat}, {"STRING", kTypeString}};
    walk->default_type = 0;
    for (const auto& [word, type] : kTypes) {
        if (checkstring(p, word))
            walk->default_type = type;
    }
}

// The code of a record, with the count of its words, written at `out` in the record that begins at `record`: the
// bindings, the cache area and the operations. Returns the end.
uint8_t* RBFinish(const RBStmtComp& code, const uint8_t* record, uint8_t* out)
{
    uint16_t* const length_at = reinterpret_cast<uint16_t*>(out);
    out += 2;
    const uint8_t* const block = out;
    const uint16_t header[3] = {static_cast<uint16_t>(code.binding_count | (code.calls ? kCodeCalls : 0)), 0, 0};
    Put(out, header, sizeof header);
    Put(out, code.bindings.data(), 4 * code.binding_count);
    // The cache area is 4-byte aligned in the area; records begin at an aligned offset.
    if ((walk->result.record_bytes + (out - record)) % 4 == 2) {
        const uint16_t pad = 0;
        Put(out, &pad, 2);
    }
    std::memset(out, 0, 4 * code.binding_count);
    out += 4 * code.binding_count;
    Put(out, code.words.data(), 2 * code.count);
    const uint16_t words = static_cast<uint16_t>((out - block) / 2);
    std::memcpy(length_at, &words, 2);
    return out;
}

void RBEmitStmt(Text start, Text statement, Text end)
{
    const int command = commandtbl_at(statement);
    const Text arguments = command == kNoCommand ? statement : SkipSpaces(statement + kCommandTokenSize);
    const long offsets[] = {statement - start, arguments - start, end - start};
    for (const long offset : offsets) {
        if (offset > 255) {
            walk->result.overflow = true;
            return;
        }
    }
    if (walk->writer) {
        walk->writer->RBTabTo(walk->first_block + static_cast<int>((KeyOf(start) & ~kLibraryKey) >> kBlockShift),
                              static_cast<uint16_t>(walk->result.entries));
        walk->writer->Map(KeyOf(start));
    }
    ++walk->result.entries;
    if (AtStatementEnd(statement))
        return; // empty or a comment: a jump here goes on with the next record

    RBStmtComp code;
    code.start = start;
    bool compiled = command != kNoCommand ? CompileCommand(code, statement, command) : CompileSubCall(code, statement);
    if (command == kNoCommand && (!compiled || code.refused)) {
        code = RBStmtComp{.start = start};
        compiled = CompileSubCallByText(code, statement);
    }
    if (compiled && code.default_check) {
        // Before anything has happened: a parameter of the default type must be a number.
        code.RBOp(0);
        std::memmove(&code.words[1], &code.words[0], 2 * (code.count - 1));
        code.words[0] = Word(Op::DefaultCheck);
    }
    compiled = compiled && !code.refused && code.deepest <= kMaxStackDepth &&
               3 + 4 * code.binding_count + code.count <= kMaxCodeWords;

    std::array<uint8_t, 16 + 2 * (kMaxCodeWords + 4)> record;
    uint8_t* out = record.data();
    const uint16_t flags = kStatementRecord | (*start == kLineStart ? kStartsLine : 0) | (compiled ? kHasCode : 0) |
                           (walk->inline_part ? kInlinePart : 0);
    const uint32_t key = KeyOf(start);
    const uint8_t kind = command == kNoCommand ? kSubCallKind : kCommandKind;
    Put(out, &flags, 2);
    Put(out, &key, 4);
    *out++ = kind;
    *out++ = static_cast<uint8_t>(offsets[0]);
    if (kind == kCommandKind) {
        const uint16_t index = static_cast<uint16_t>(command);
        Put(out, &index, 2);
    }
    *out++ = static_cast<uint8_t>(offsets[1]);
    *out++ = static_cast<uint8_t>(offsets[2]);
    if (compiled)
        out = RBFinish(code, record.data(), out);
    RBEmitWords(record.data(), static_cast<uint32_t>(out - record.data()));
    if (command == cmdOPTION)
        NoteDefaultType(arguments);
}

// The statement after the THEN of a single-line IF, or after its ELSE when there is one, lies inside the IF's own text.
// It gets a record of its own behind the IF's, which records that follow one another pass over: only a jump to its
// place enters it. A nested IF is such a statement, with one of its own.
void RBEmitIfParts(Text statement, Text end)
{
    if (commandtbl_at(statement) != cmdIF || IsBlockIf(statement))
        return;
    const Text then = FindThenOrElse(statement);
    if (*then != tokenTHEN)
        return;
    const Text branch = SkipSpaces(then + 1);
    if (common::IsDigit(*branch))
        return; // a line number
    Text part = branch;
    if (commandtbl_at(branch) != cmdIF) {
        const Text otherwise = FindThenOrElse(branch);
        if (*otherwise == tokenELSE && !common::IsDigit(*SkipSpaces(otherwise + 1)))
            part = SkipSpaces(otherwise + 1);
    }
    if (AtStatementEnd(part))
        return;
    walk->inline_part = true;
    RBEmitStmt(part, part, end);
    walk->inline_part = false;
    RBEmitIfParts(part, end);
}

void RBWalk(Text image, uint32_t image_key, uint32_t& length)
{
    walk->image = image;
    walk->image_key = image_key;
    walk->default_type = kTypeFloat;
    StatementWalker walker(image);
    Text end = image;
    while (walker.Next()) {
        RBEmitStmt(walker.start(), walker.statement(), walker.end());
        RBEmitIfParts(walker.statement(), walker.end());
        end = walker.following();
    }
    length = static_cast<uint32_t>(end - image);
    const uint16_t type = kEndRecord;
    const uint32_t key = length | image_key;
    uint8_t record[kEndRecordSize];
    std::memcpy(record, &type, 2);
    std::memcpy(record + 2, &key, 4);
    RBEmitWords(record, sizeof record);
}

} // namespace

WalkResult RBWalkAll(ImageWriter* writer, uint32_t program_blocks, uint32_t blocks)
{
    RBComp state{};
    state.writer = writer;
    walk = &state;
    ClearSurvey();
    RBSurveyImage(ProgMemory);
    if (LibraryPresent())
        RBSurveyImage(LibMemory);
    RBWalk(ProgMemory, 0, state.result.program_length);
    if (writer)
        writer->RBTabTo(static_cast<int>(program_blocks) - 1, static_cast<uint16_t>(state.result.entries));
    if (LibraryPresent()) {
        state.do_count = 0;
        state.first_block = static_cast<int>(program_blocks);
        RBWalk(LibMemory, kLibraryKey, state.result.library_length);
    }
    if (writer)
        writer->RBTabTo(static_cast<int>(blocks) - 1, static_cast<uint16_t>(state.result.entries));
    walk = nullptr;
    return state.result;
}

} // namespace fw::stream
