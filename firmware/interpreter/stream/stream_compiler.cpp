// The statement compiler. Each rule takes the fast path only where the result is certain to be the one the text path
// gives; anything else leaves the record without code, and its handler runs it. The executor checks again at run time
// what was assumed here about the variables.

#include "firmware/interpreter/stream/stream_compiler.h"

#include <array>
#include <cstring>

#include "common/text/ascii.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/literals.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/statements/flow/block_search.h"
#include "firmware/statements/flow/if_table.h"

namespace fw::stream {
namespace {

constexpr int kDoTableSize = 32;
constexpr int kMaxIntegerDigits = 18; // as many as the evaluator reads without a check
constexpr int kLongestLoopVariable = 32;

constexpr int cmdINC = GetCommandValue("Inc");
const auto kNullHandler = command_handlers[cmdDATA];
const auto kReturnHandler = command_handlers[cmdENDSUB];
const auto kEndFunctionHandler = command_handlers[cmdENDFUNCTION];
constexpr int cmdEXIT_FOR = GetCommandValue("Exit For");
constexpr int cmdEXIT_DO = GetCommandValue("Exit Do");
constexpr int cmdEXIT = GetCommandValue("Exit");

// The code of one statement as it is being compiled.
struct StatementCode {
    Text start; // the statement's first byte, from which text offsets count
    std::array<uint16_t, kMaxBindings * 2> bindings{};
    int binding_count = 0;
    std::array<uint16_t, kMaxCodeWords> words{};
    int count = 0;
    int depth = 0;
    int deepest = 0;
    bool refused = false;
    bool calls = false; // a FUNCTION is called, so nothing may be evaluated twice

    void Emit(uint16_t word, int stack_change = 0)
    {
        if (count == kMaxCodeWords) {
            refused = true;
            return;
        }
        words[count++] = word;
        depth += stack_change;
        deepest = std::max(deepest, depth);
    }
    void Emit(Op op, int operand = 0, int stack_change = 0) { Emit(Word(op, operand), stack_change); }
    void Emit32(uint32_t value)
    {
        Emit(static_cast<uint16_t>(value));
        Emit(static_cast<uint16_t>(value >> 16));
    }
    int Placeholder()
    {
        Emit(0);
        return count - 1;
    }
    void Land(int placeholder) { words[placeholder] = static_cast<uint16_t>(count - placeholder - 1); }

    bool Offset(Text p, int& offset) const
    {
        offset = static_cast<int>(p - start);
        return offset >= 0 && offset <= 255;
    }
};

struct DoPair {
    Text loop_token;
    Text condition; // of the DO, or null
};

struct Walk {
    ImageWriter* writer;
    WalkResult result;
    uint32_t image_key; // 0 or kLibraryKey
    Text image;
    int first_block; // of the image in the block index
    std::array<DoPair, kDoTableSize> dos{};
    int do_count = 0;
};

constinit Walk* walk = nullptr;

uint32_t KeyOf(Text p)
{
    return static_cast<uint32_t>(p - walk->image) | walk->image_key;
}

bool Shadowing()
{
    return RBMode == CompileMode::Shadow;
}

// --- variables -----------------------------------------------------------------------------------------------------

// A symbol reference with its suffix: the binding index, or -1. `p` moves behind the suffix.
int Bind(StatementCode& code, Text& p, bool write, bool array)
{
    // The text looks a name up where it stands, and a FUNCTION may make or erase variables: a name after a call is
    // therefore left to the text.
    if (!IsSymbolReference(*p) || code.calls)
        return -1;
    const int id = SymbolId(p);
    if (id > kSymbolIdMask)
        return -1;
    const Text suffix = p + SymbolReferenceSize(*p);
    const int suffix_type = SuffixType(*suffix);
    if (suffix_type == kTypeString)
        return -1;
    const int named = suffix_type == kTypeFloat ? 1 : suffix_type == kTypeInteger ? 2 : 0;
    const uint16_t symbol =
        static_cast<uint16_t>(id | named << kNamedTypeShift | (IsLibraryReference(*p) ? kSymbolInLibrary : 0));
    const uint16_t use = static_cast<uint16_t>((suffix_type ? suffix_type : kTypeNumber) | (array ? kUseArray : 0));
    p = suffix + (suffix_type != 0);
    for (int i = 0; i < code.binding_count; ++i) {
        if ((code.bindings[2 * i] & ~kSymbolWritten) == symbol && code.bindings[2 * i + 1] == use) {
            if (write)
                code.bindings[2 * i] |= kSymbolWritten;
            return i;
        }
    }
    if (code.binding_count == kMaxBindings)
        return -1;
    code.bindings[2 * code.binding_count] = static_cast<uint16_t>(symbol | (write ? kSymbolWritten : 0));
    code.bindings[2 * code.binding_count + 1] = use;
    return code.binding_count++;
}

// --- expressions, in the evaluator's own order -------------------------------------------------------------------

bool Expression(StatementCode& code, Text& p);
bool EvaluateFrom(StatementCode& code, Text& p, int precedence_limit);

bool Subscripts(StatementCode& code, Text& p, int& count)
{
    // `p` is at the opening bracket.
    count = 0;
    ++p;
    for (;;) {
        if (!Expression(code, p))
            return false;
        ++count;
        p = SkipSpaces(p);
        if (*p == ')')
            break;
        if (*p != ',' || count == 5)
            return false;
        ++p;
    }
    ++p;
    return true;
}

// The bracket that closes the one at `p`, or null when the statement ends first.
Text ClosingBracket(Text p)
{
    int depth = 0;
    for (; *p; ++p) {
        if (*p == '"') {
            while (*++p != '"')
                if (*p == 0)
                    return nullptr;
        } else if (OpensBracket(*p)) {
            ++depth;
        } else if (*p == ')' && --depth == 0) {
            return p;
        }
    }
    return nullptr;
}

// A user FUNCTION, which is called with the evaluator's own code and left to read its arguments from the text.
bool FunctionCall(StatementCode& code, Text& p)
{
    const Text name = p;
    const Text suffix = SkipName(p);
    if (SuffixType(*suffix) == kTypeString || FindSubFun(name, true) < 0)
        return false;
    const Text open = suffix + (SuffixType(*suffix) != 0);
    const Text close = *open == '(' ? ClosingBracket(open) : nullptr;
    int offset = 0;
    if (!close || !code.Offset(name, offset))
        return false;
    code.Emit(Op::CallFunction, offset, 1);
    code.calls = true;
    p = close + 1;
    return true;
}

bool ArrayOperand(StatementCode& code, Text& p, Op op)
{
    if (FindSubFun(p, true) >= 0)
        return op == Op::Element && FunctionCall(code, p);
    const int binding = Bind(code, p, op == Op::ElementAddress, true);
    int count = 0;
    if (binding < 0 || *p != '(' || !Subscripts(code, p, count))
        return false;
    code.Emit(op, binding, 1 - count);
    code.Emit(static_cast<uint16_t>(count));
    return true;
}

bool NumberLiteral(StatementCode& code, Text& p)
{
    Text end = p;
    while (common::IsDigit(*end))
        ++end;
    const bool fraction = *end == '.';
    if (fraction) {
        ++end;
        while (common::IsDigit(*end))
            ++end;
    }
    if (IsNameChar(*end) || *end == '.' || (!fraction && end - p > kMaxIntegerDigits) || end - p > 17)
        return false;
    Text q = p;
    const Value value = fraction ? ReadDecimalLiteral(q) : Value{};
    int64_t bits = 0;
    if (fraction) {
        std::memcpy(&bits, &value.f, sizeof bits);
    } else {
        for (Text digit = p; digit < end; ++digit)
            bits = bits * 10 + (*digit - '0');
    }
    code.Emit(Op::Constant, fraction ? kTypeFloat : kTypeInteger, 1);
    for (int i = 0; i < 4; ++i)
        code.Emit(static_cast<uint16_t>(bits >> (16 * i)));
    p = end;
    return true;
}

bool Operand(StatementCode& code, Text& p)
{
    p = SkipSpaces(p);
    const uint8_t c = *p;
    bool done = false;
    if (IsSymbolReference(c)) {
        const Text suffix = p + SymbolReferenceSize(c);
        const Text after = suffix + (SuffixType(*suffix) != 0);
        if (*after == '(') {
            done = ArrayOperand(code, p, Op::Element);
        } else if (*after != '.') {
            const int binding = Bind(code, p, false, false);
            done = binding >= 0;
            code.Emit(Op::Load, binding, 1);
        }
    } else if (common::IsDigit(c)) {
        done = NumberLiteral(code, p);
    } else if (c == '(') {
        ++p;
        done = Expression(code, p) && *(p = SkipSpaces(p)) == ')';
        ++p;
    } else if (c == TokenOf(Operator::Not) || c == TokenOf(Operator::Inv)) {
        ++p;
        done = Operand(code, p);
        code.Emit(c == TokenOf(Operator::Not) ? Op::Not : Op::Invert);
    } else if (c == TokenOf(Operator::Add)) {
        ++p;
        done = Operand(code, p);
    } else if (c == TokenOf(Operator::Subtract)) {
        ++p;
        done = Operand(code, p);
        while (done && *p == TokenOf(Operator::Power)) // -2^2 is -4
            done = EvaluateFrom(code, p, PrecedenceOf(TokenOf(Operator::Power)) + 1);
        code.Emit(Op::Negate);
    }
    p = SkipSpaces(p);
    return done && !code.refused;
}

// The operator at `p`, its right operand taking all that binds more tightly.
bool ApplyNext(StatementCode& code, Text& p)
{
    const uint8_t token = *p++;
    if (!Operand(code, p))
        return false;
    if (IsOperator(*p) && PrecedenceOf(*p) < PrecedenceOf(token) && !EvaluateFrom(code, p, PrecedenceOf(token)))
        return false;
    switch (static_cast<Operator>(token)) {
    case Operator::Add: code.Emit(Op::Add, 0, -1); break;
    case Operator::Subtract: code.Emit(Op::Subtract, 0, -1); break;
    case Operator::Multiply: code.Emit(Op::Multiply, 0, -1); break;
    default: code.Emit(IsComparison(token) ? Op::Compare : Op::Binary, token, -1); break;
    }
    return true;
}

bool EvaluateFrom(StatementCode& code, Text& p, int precedence_limit)
{
    do {
        if (!ApplyNext(code, p))
            return false;
    } while (IsOperator(*p) && PrecedenceOf(*p) < precedence_limit);
    return true;
}

constexpr int kAnyPrecedence = 255;

bool Expression(StatementCode& code, Text& p)
{
    if (!Operand(code, p))
        return false;
    return !IsOperator(*p) || EvaluateFrom(code, p, kAnyPrecedence);
}

// An expression followed by its SHADOW check.
bool CheckedExpression(StatementCode& code, Text& p, Op check)
{
    int offset = 0;
    const Text text = SkipSpaces(p);
    if (!Expression(code, p))
        return false;
    if (Shadowing() && !code.calls) {
        if (!code.Offset(text, offset))
            return false;
        code.Emit(check, offset);
    }
    return true;
}

// --- statements ----------------------------------------------------------------------------------------------------

void GotoStatement(StatementCode& code, Text target)
{
    code.Emit(Op::Goto);
    code.Emit32(KeyOf(target));
}

// [LET] variable = expression
bool CompileLet(StatementCode& code, Text p)
{
    const Text suffix = p + SymbolReferenceSize(*p);
    const bool element = IsSymbolReference(*p) && suffix[SuffixType(*suffix) != 0] == '(';
    int binding = -1;
    if (element) {
        if (!ArrayOperand(code, p, Op::ElementAddress))
            return false;
    } else if ((binding = Bind(code, p, true, false)) < 0) {
        return false;
    }
    p = SkipSpaces(p);
    if (*p++ != tokenEQUAL || !CheckedExpression(code, p, Op::ShadowValue) || !AtStatementEnd(SkipSpaces(p)))
        return false;
    if (element)
        code.Emit(Op::StoreAt, 0, -2);
    else
        code.Emit(Op::Store, binding, -1);
    code.Emit(Op::End);
    return true;
}

// Where a single-line IF whose condition is false goes on: the end of the last statement of its line.
Text EndOfLine(Text statement)
{
    Text end = StatementEnd(statement);
    while (end[1] != 0 && end[1] != kLineStart)
        end = StatementEnd(end + 1);
    return end;
}

// IF condition THEN variable = expression, alone on its THEN
bool CompileSingleLineIf(StatementCode& code, Text statement, Text p)
{
    if (!CheckedExpression(code, p, Op::ShadowCond) || *p != tokenTHEN)
        return false;
    const Text branch = SkipSpaces(p + 1);
    const int command = commandtbl_at(branch);
    if (command != cmdLET && !(command == kNoCommand && IsSymbolReference(*branch)))
        return false;
    if (*FindThenOrElse(branch) != 0)
        return false; // an ELSE
    const int to_false = (code.Emit(Op::JumpIfFalse, 0, -1), code.Placeholder());
    const Text assignment = command == cmdLET ? SkipSpaces(branch + kCommandTokenSize) : branch;
    if (!CompileLet(code, assignment))
        return false;
    code.Land(to_false);
    GotoStatement(code, EndOfLine(statement));
    return true;
}

// IF condition THEN, as a block whose next clause is an ELSE or its END IF
bool CompileBlockIf(StatementCode& code, Text statement, Text p)
{
    if (!IsBlockIf(statement))
        return CompileSingleLineIf(code, statement, p);
    const IfTableEntry* entry = IfTableLookup(statement);
    if (!entry || !entry->next_clause || IsElseIf(commandtbl_at(entry->next_clause)))
        return false;
    if (!CheckedExpression(code, p, Op::ShadowCond) || *p != tokenTHEN)
        return false;
    const int to_false = (code.Emit(Op::JumpIfFalse, 0, -1), code.Placeholder());
    code.Emit(Op::End);
    code.Land(to_false);
    GotoStatement(code, StatementEnd(entry->next_clause));
    return true;
}

// ELSE or ELSEIF reached from the branch above: the block is done
bool CompileElse(StatementCode& code, Text statement, Text arguments)
{
    if (commandtbl_at(statement) == cmdELSE && *arguments)
        return false;
    const IfTableEntry* entry = IfTableLookup(statement);
    if (!entry || !entry->end_if)
        return false;
    GotoStatement(code, StatementEnd(entry->end_if));
    return true;
}

// FOR variable = start TO limit [STEP step]
bool CompileFor(StatementCode& code, Text statement, Text p)
{
    const Text variable = p;
    const int binding = Bind(code, p, true, false);
    if (binding < 0 || p - variable > kLongestLoopVariable)
        return false;
    // ForFindNext matches the NEXT by the variable's text, as FOR does with its argument.
    std::array<uint8_t, kLongestLoopVariable + 1> name{};
    std::memcpy(name.data(), variable, p - variable);
    const Text next = ForFindNext(StatementEnd(statement), name.data());
    p = SkipSpaces(p);
    if (!next || *p++ != tokenEQUAL || !CheckedExpression(code, p, Op::ShadowValue) || *p++ != tokenTO)
        return false;
    code.Emit(Op::ForPush, binding, -1);
    if (!CheckedExpression(code, p, Op::ShadowValue))
        return false;
    if (*p == tokenSTEP) {
        ++p;
        if (!CheckedExpression(code, p, Op::ShadowValue))
            return false;
    } else {
        code.Emit(Op::Constant, kTypeInteger, 1);
        code.Emit32(1);
        code.Emit32(0);
    }
    if (!AtStatementEnd(p))
        return false;
    code.Emit(Op::ForStart, binding, -2);
    code.Emit32(KeyOf(next));
    code.Emit(Op::End);
    return true;
}

// DO [WHILE test | UNTIL test]
bool CompileDo(StatementCode& code, Text statement, Text p)
{
    const Text loop = DoFindLoop(StatementEnd(statement));
    if (!loop || walk->do_count == kDoTableSize)
        return false;
    const uint8_t at_loop = *SkipSpaces(loop + kCommandTokenSize);
    const bool has_test = *p == tokenWHILE || *p == tokenUNTIL;
    if (!has_test && !AtStatementEnd(p))
        return false;
    if (has_test && (at_loop == tokenWHILE || at_loop == tokenUNTIL))
        return false;
    const Text test = has_test ? p + 1 : nullptr;
    int test_offset = 0;
    if (test && !code.Offset(test, test_offset))
        return false;
    code.Emit(Op::DoPush, test_offset);
    code.Emit(static_cast<uint16_t>(*p == tokenUNTIL));
    code.Emit32(KeyOf(loop));
    if (has_test) {
        ++p;
        if (!CheckedExpression(code, p, Op::ShadowCond) || !AtStatementEnd(p))
            return false;
        code.Emit(Op::DoTest, 1, -1);
        walk->dos[walk->do_count++] = {loop, test};
    } else {
        code.Emit(Op::DoTest, 0);
        walk->dos[walk->do_count++] = {loop, nullptr};
    }
    code.Emit(Op::End);
    return true;
}

// LOOP [WHILE test | UNTIL test]
bool CompileLoop(StatementCode& code, Text statement, Text p)
{
    const DoPair* pair = nullptr;
    for (int i = 0; i < walk->do_count; ++i) {
        if (walk->dos[i].loop_token == statement)
            pair = &walk->dos[i];
    }
    if (!pair)
        return false;
    code.Emit(Op::LoopFind);
    if (*p == tokenWHILE || *p == tokenUNTIL) {
        const bool until = *p++ == tokenUNTIL;
        if (!CheckedExpression(code, p, Op::ShadowCond) || !AtStatementEnd(p))
            return false;
        code.Emit(Op::LoopDecide, until ? kLoopUntil : 0, -1);
    } else if (!AtStatementEnd(p)) {
        return false;
    } else if (pair->condition) {
        // The DO's test lies in another statement; a SHADOW check there would need its offset, so there is none.
        Text test = pair->condition;
        if (!Expression(code, test))
            return false;
        code.Emit(Op::LoopDecide, kLoopDoCondition, -1);
    } else {
        code.Emit(Op::LoopDecide, kLoopAlways);
    }
    code.Emit(Op::End);
    return true;
}

// INC variable [, amount]
bool CompileInc(StatementCode& code, Text p)
{
    const Text suffix = p + SymbolReferenceSize(*p);
    if (IsSymbolReference(*p) && suffix[SuffixType(*suffix) != 0] == '(')
        return false;
    const int binding = Bind(code, p, true, false);
    if (binding < 0)
        return false;
    p = SkipSpaces(p);
    if (*p == ',') {
        ++p;
        if (!CheckedExpression(code, p, Op::ShadowValue))
            return false;
    } else {
        code.Emit(Op::Constant, kTypeInteger, 1);
        code.Emit32(1);
        code.Emit32(0);
    }
    if (!AtStatementEnd(SkipSpaces(p)))
        return false;
    code.Emit(Op::Increment, binding, -1);
    code.Emit(Op::End);
    return true;
}

bool CompileCommand(StatementCode& code, Text statement, int command)
{
    const Text arguments = SkipSpaces(statement + kCommandTokenSize);
    if (command == cmdLET)
        return CompileLet(code, arguments);
    if (command == cmdINC)
        return CompileInc(code, arguments);
    if (command == cmdIF)
        return CompileBlockIf(code, statement, arguments);
    if (command == cmdELSE || IsElseIf(command))
        return CompileElse(code, statement, arguments);
    if (command == cmdFOR)
        return CompileFor(code, statement, arguments);
    if (command == cmdNEXT) {
        code.Emit(Op::Next);
        return true;
    }
    if (command == cmdDO)
        return CompileDo(code, statement, arguments);
    if (command == cmdLOOP)
        return CompileLoop(code, statement, arguments);
    if ((command == cmdEXIT_FOR || command == cmdEXIT_DO || command == cmdEXIT) && AtStatementEnd(arguments)) {
        code.Emit(command == cmdEXIT_FOR ? Op::ExitFor : Op::ExitDo);
        return true;
    }
    if (command_handlers[command] == kReturnHandler || command_handlers[command] == kEndFunctionHandler) {
        if (!AtStatementEnd(arguments))
            return false;
        code.Emit(command_handlers[command] == kReturnHandler ? Op::Return : Op::EndFunction);
        return true;
    }
    if (command_handlers[command] == kNullHandler) {
        code.Emit(Op::End);
        return true;
    }
    return false;
}

// --- records -------------------------------------------------------------------------------------------------------

void Put(uint8_t*& out, const void* bytes, size_t length)
{
    std::memcpy(out, bytes, length);
    out += length;
}

void Emit(const uint8_t* bytes, uint32_t length)
{
    if (walk->writer)
        walk->writer->Record(bytes, length);
    walk->result.record_bytes += length;
}

void EmitStatement(Text start, Text statement, Text end)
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
        walk->writer->TabTo(walk->first_block + static_cast<int>((KeyOf(start) & ~kLibraryKey) >> kBlockShift),
                            static_cast<uint16_t>(walk->result.entries));
        walk->writer->Map(KeyOf(start));
    }
    ++walk->result.entries;
    if (AtStatementEnd(statement))
        return; // empty or a comment: a jump here goes on with the next record

    StatementCode code;
    code.start = start;
    const bool compiled = command != kNoCommand && CompileCommand(code, statement, command) && !code.refused &&
                          code.deepest <= kMaxStackDepth && 3 + 4 * code.binding_count + code.count <= kMaxCodeWords;

    std::array<uint8_t, 16 + 2 * (kMaxCodeWords + 4)> record;
    uint8_t* out = record.data();
    const uint16_t flags = kStatementRecord | (*start == kLineStart ? kStartsLine : 0) | (compiled ? kHasCode : 0);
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
    if (compiled) {
        uint16_t* const length_at = reinterpret_cast<uint16_t*>(out);
        out += 2;
        const uint8_t* const block = out;
        const uint16_t header[3] = {static_cast<uint16_t>(code.binding_count), 0, 0};
        Put(out, header, sizeof header);
        Put(out, code.bindings.data(), 4 * code.binding_count);
        // The cache area is 4-byte aligned in the area; records begin at an aligned offset.
        if ((walk->result.record_bytes + (out - record.data())) % 4 == 2) {
            const uint16_t pad = 0;
            Put(out, &pad, 2);
        }
        std::memset(out, 0, 4 * code.binding_count);
        out += 4 * code.binding_count;
        Put(out, code.words.data(), 2 * code.count);
        const uint16_t words = static_cast<uint16_t>((out - block) / 2);
        std::memcpy(length_at, &words, 2);
    }
    Emit(record.data(), static_cast<uint32_t>(out - record.data()));
}

void WalkImage(Text image, uint32_t image_key, uint32_t& length)
{
    walk->image = image;
    walk->image_key = image_key;
    StatementWalker walker(image);
    Text end = image;
    while (walker.Next()) {
        EmitStatement(walker.start(), walker.statement(), walker.end());
        end = walker.following();
    }
    length = static_cast<uint32_t>(end - image);
    const uint16_t type = kEndRecord;
    const uint32_t key = length | image_key;
    uint8_t record[kEndRecordSize];
    std::memcpy(record, &type, 2);
    std::memcpy(record + 2, &key, 4);
    Emit(record, sizeof record);
}

} // namespace

WalkResult WalkImages(ImageWriter* writer, uint32_t program_blocks, uint32_t blocks)
{
    Walk state{};
    state.writer = writer;
    walk = &state;
    WalkImage(ProgMemory, 0, state.result.program_length);
    if (writer)
        writer->TabTo(static_cast<int>(program_blocks) - 1, static_cast<uint16_t>(state.result.entries));
    if (LibraryPresent()) {
        state.do_count = 0;
        state.first_block = static_cast<int>(program_blocks);
        WalkImage(LibMemory, kLibraryKey, state.result.library_length);
    }
    if (writer)
        writer->TabTo(static_cast<int>(blocks) - 1, static_cast<uint16_t>(state.result.entries));
    walk = nullptr;
    return state.result;
}

} // namespace fw::stream
