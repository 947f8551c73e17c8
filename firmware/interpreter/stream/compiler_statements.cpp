// The statement compiler's rules for LET, INC, IF, SELECT CASE, the graphics commands and the statements that end a
// block.

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "common/text/ascii.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/name_index.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/stream/compiler_parts.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/program/block_search.h"
#include "firmware/interpreter/program/if_table.h"
#include "firmware/interpreter/program/images.h"

namespace fw::stream {
namespace {

constexpr int cmdINC = GetCommandValue("Inc");
const auto kNullHandler = command_handlers[cmdDATA];
const auto kReturnHandler = command_handlers[cmdENDSUB];
const auto kEndFunctionHandler = command_handlers[cmdENDFUNCTION];
constexpr int cmdEXIT_FOR = GetCommandValue("Exit For");
constexpr int cmdEXIT_DO = GetCommandValue("Exit Do");
constexpr int cmdEXIT = GetCommandValue("Exit");

void RBGoto(RBStmtComp& code, Text target)
{
    code.RBOp(Op::Goto);
    code.RBKey(KeyOf(target));
}

// A name followed by its bracket (after the suffix, if any): the target is an array element.
bool NamesAnElement(Text p)
{
    const Text suffix = p + SymbolReferenceSize(*p);
    return IsSymbolReference(*p) && suffix[SuffixType(*suffix) != 0] == '(';
}

// The store into the element whose address the code worked out before its value. A FUNCTION in the value may have
// erased the array or given it other storage meanwhile, as the text path finds before it stores.
void StoreAtElement(RBStmtComp& code, int array)
{
    if (code.calls)
        code.RBOp(Op::StoreAtHeld, array, -2);
    else
        code.RBOp(Op::StoreAt, 0, -2);
}

// variable = expression, the assignment of LET: its code up to the store. The expression must reach the end of the
// statement, or with `until_else` the ELSE of a single-line IF, where `p` is left.
bool Assignment(RBStmtComp& code, Text& p, bool until_else = false)
{
    const bool element = NamesAnElement(p);
    Binding target;
    int array = 0;
    if (element) {
        if (!(target.type = RBElement(code, p, Op::ElementAddress, &array)))
            return false;
    } else if ((target = RBBindK(code, p, true, false, true)).index < 0) {
        return false;
    }
    p = SkipSpaces(p);
    if (*p++ != tokenEQUAL)
        return false;
    code.assigned = {SkipSpaces(p), target.type, until_else};
    if (!CheckedValue(code, p, target.type))
        return false;
    p = SkipSpaces(p);
    if (until_else ? *p != tokenELSE : !AtStatementEnd(p))
        return false;
    if (element)
        StoreAtElement(code, array);
    else
        code.RBOp(target.type == kTypeString ? Op::StoreString : Op::Store, target.index, -1);
    return true;
}

// [LET] variable = expression
bool CompileLet(RBStmtComp& code, Text p)
{
    if (!Assignment(code, p))
        return false;
    code.RBOp(Op::End);
    return true;
}

// The assignment that a branch of a single-line IF begins with, with or without LET; else null, as for the call of a
// SUB, whose name no "=" or bracket follows.
Text AssignmentAt(Text branch)
{
    const int command = commandtbl_at(branch);
    if (command == cmdLET)
        return SkipSpaces(branch + kCommandTokenSize);
    if (command != kNoCommand || !IsSymbolReference(*branch))
        return nullptr;
    const Text suffix = branch + SymbolReferenceSize(*branch);
    const Text after = SkipSpaces(suffix + (SuffixType(*suffix) != 0));
    return *after == tokenEQUAL || *after == '(' ? branch : nullptr;
}

// Where a single-line IF whose condition is false goes on: the end of the last statement of its line.
Text EndOfLine(Text statement)
{
    Text end = StatementEnd(statement);
    while (end[1] != 0 && end[1] != kLineStart)
        end = StatementEnd(end + 1);
    return end;
}

// On to the end of the line of a single-line IF whose condition is false: where the IF ends its line, to the record
// after it, as its End goes, without the jump.
void RBGotoLineEnd(RBStmtComp& code, Text statement)
{
    const Text end = EndOfLine(statement);
    if (end == StatementEnd(statement))
        code.RBOp(Op::End);
    else
        RBGoto(code, end);
}

// The line that a number written after THEN, GOTO or ELSE names, as the handler finds it when it runs: digits that no
// name character or operator follows (with `alone`, nothing but the statement's end), of a line of the image being
// compiled that the other image does not number too. Null for anything else, which the handler then works out, and
// reports where the line is missing.
Text NumberedLine(Text digits, bool alone = false)
{
    int number = 0;
    Text p = digits;
    for (; common::IsDigit(*p) && number <= kMaxLineNumber; ++p)
        number = number * 10 + (*p - '0');
    if (p == digits || number > kMaxLineNumber || IsNameChar(*p) || IsOperator(*SkipSpaces(p)) ||
        (alone && !AtStatementEnd(SkipSpaces(p))))
        return nullptr;
    const Text line = number > 0 ? LineFind(number) : nullptr;
    return line && InLibrary(line) == InLibrary(digits) ? line : nullptr;
}

// IF condition {THEN | GOTO} number [ELSE number]: each way a jump to its line, as a GOTO would go.
bool CompileLineIf(RBStmtComp& code, Text statement, Text branch, int to_false)
{
    const Text line = NumberedLine(branch);
    const Text otherwise = FindThenOrElse(branch);
    const Text other = *otherwise == tokenELSE ? NumberedLine(SkipSpaces(otherwise + 1)) : nullptr;
    if (!line || (*otherwise != 0 && !other))
        return false;
    RBGoto(code, line);
    code.RBLand(to_false);
    if (other)
        RBGoto(code, other);
    else
        RBGotoLineEnd(code, statement);
    return true;
}

// IF condition THEN branch [ELSE branch]
bool CompileSingleLineIf(RBStmtComp& code, Text statement, Text p)
{
    const int to_false = Condition(code, p);
    if (to_false < 0 || (*p != tokenTHEN && *p != tokenGOTO))
        return false;
    const Text branch = SkipSpaces(p + 1);
    if (common::IsDigit(*branch))
        return CompileLineIf(code, statement, branch, to_false);
    if (*p != tokenTHEN)
        return false; // a label
    const Text otherwise = FindThenOrElse(branch);
    Text assignment = AssignmentAt(branch);
    if (commandtbl_at(branch) != cmdIF && *otherwise != 0) {
        // THEN assignment ELSE assignment: both run here, and the line goes on after the IF statement.
        Text other = SkipSpaces(otherwise + 1);
        if (*otherwise != tokenELSE || !assignment || !Assignment(code, assignment, true))
            return false;
        const int to_end = code.RBJump(Op::Jump);
        code.RBLand(to_false);
        if (!(other = AssignmentAt(other)) || !Assignment(code, other))
            return false;
        code.RBLand(to_end);
        code.RBOp(Op::End);
        return true;
    }
    if (assignment && commandtbl_at(branch) != cmdIF) {
        // THEN assignment, alone on its THEN: it runs here, and the rest of the line after it by text.
        if (!CompileLet(code, assignment))
            return false;
    } else {
        // Any other statement after THEN runs from its own record, as the IF statement itself would continue.
        RBGoto(code, branch);
    }
    code.RBLand(to_false);
    RBGotoLineEnd(code, statement);
    return true;
}

// IF condition THEN, as a block: the condition, and on false those of its ELSEIFs in turn, each clause leaving at
// the branch that it chooses. Errors in an ELSEIF's condition name its line, which stays current as in text.
bool CompileBlockIf(RBStmtComp& code, Text statement, Text p)
{
    if (!IsBlockIf(statement))
        return CompileSingleLineIf(code, statement, p);
    const IfTableEntry* entry = IfTableLookup(statement);
    if (!entry || !entry->next_clause)
        return false;
    const int to_false = Condition(code, p);
    if (to_false < 0 || *p != tokenTHEN)
        return false;
    code.RBOp(Op::End);
    code.RBLand(to_false);
    for (;;) {
        const Text clause = entry->next_clause;
        if (!IsElseIf(commandtbl_at(clause))) {
            RBGoto(code, StatementEnd(clause));
            return true;
        }
        Text q = SkipSpaces(clause + kCommandTokenSize);
        if (AtStatementEnd(q))
            return false;
        if (entry->next_line) {
            code.RBOp(Op::SetLine);
            code.RBKey(KeyOf(entry->next_line));
        }
        const int type = Numeric(ConditionElsewhere(code, q));
        if (!type || *q != tokenTHEN || !AtStatementEnd(SkipSpaces(q + 1)))
            return false;
        const int to_next = JumpIfFalse(code, type);
        RBGoto(code, StatementEnd(clause));
        code.RBLand(to_next);
        if (!(entry = IfTableLookup(clause)) || !entry->next_clause)
            return false;
    }
}

// ELSE or ELSEIF reached from the branch above: the block is done
bool CompileElse(RBStmtComp& code, Text statement, Text arguments)
{
    if (commandtbl_at(statement) == cmdELSE && *arguments)
        return false;
    const IfTableEntry* entry = IfTableLookup(statement);
    if (!entry || !entry->end_if)
        return false;
    RBGoto(code, StatementEnd(entry->end_if));
    return true;
}

// INC variable [, amount]
bool CompileInc(RBStmtComp& code, Text p)
{
    const bool element = NamesAnElement(p);
    Binding target;
    int array = 0;
    if (element) {
        if (!(target.type = RBElement(code, p, Op::ElementAddress, &array)))
            return false;
        code.RBOp(Op::LoadAt, 0, 1);
    } else if ((target = RBBindK(code, p, true, false)).index >= 0) {
        code.RBOp(Op::Load, target.index, 1);
    } else {
        return CompileAppend(code, p);
    }
    p = SkipSpaces(p);
    if (*p == ',') {
        ++p;
        if (!CheckedValue(code, p, target.type))
            return false;
    } else {
        ConstantOne(code, target.type);
    }
    if (!AtStatementEnd(SkipSpaces(p)))
        return false;
    code.RBOp(target.type == kTypeFloat ? Op::AddFloatUnchecked : Op::AddInteger, 0, -1);
    if (element)
        StoreAtElement(code, array);
    else
        code.RBOp(Op::Store, target.index, -1);
    code.RBOp(Op::End);
    return true;
}

// One item of a CASE list: [IS] operator expression, low TO high, or a value. Leaves 1 or 0 on the stack.
bool CaseItem(RBStmtComp& code, Text& p, int selector)
{
    p = SkipSpaces(p);
    const Text is = checkstring(p, "IS");
    if (is || (IsOperator(*p) && *p != TokenOf(Operator::Add) && *p != TokenOf(Operator::Subtract))) {
        // The selector takes the place of the left operand, as the text has it.
        p = is ? is : p;
        if (!IsOperator(*p))
            return false;
        code.RBOp(Op::Selector, 0, 1);
        return RBDoExpr(code, p, selector, kAnyPrecedence) == kTypeInteger;
    }
    const int low = RBEvaluateS(code, p);
    if (!low)
        return false;
    Convert(code, low, selector);
    if (*p != tokenTO) {
        code.RBOp(Op::SelectEqual, selector == kTypeFloat);
        return true;
    }
    ++p;
    const int high = RBEvaluateS(code, p);
    if (!high)
        return false;
    Convert(code, high, selector);
    code.RBOp(Op::SelectRange, selector == kTypeFloat, -1);
    return true;
}

// SELECT CASE expression: the selector stays at the bottom of the stack while the CASE lists are tried in turn,
// each with its own line current, and the first that holds leaves at its branch.
bool CompileSelect(RBStmtComp& code, Text statement, Text p)
{
    const int selector = RBEvaluate(code, p);
    if (!selector || !AtStatementEnd(p))
        return false;
    Text end = StatementEnd(statement);
    for (;;) {
        const Clause clause = FindCaseClause(end);
        if (!clause.statement)
            return false;
        end = StatementEnd(clause.statement);
        if (clause.line) {
            code.RBOp(Op::SetLine);
            code.RBKey(KeyOf(clause.line));
        }
        const int command = commandtbl_at(clause.statement);
        Text list = SkipSpaces(clause.statement + kCommandTokenSize);
        if (command != cmdCASE) {
            if (command == cmdCASE_ELSE && !AtStatementEnd(list))
                return false;
            code.RBOp(Op::Choose);
            code.RBKey(KeyOf(end));
            return true;
        }
        for (;;) {
            if (!CaseItem(code, list, selector))
                return false;
            const int to_next = code.RBJump(Op::JumpIfZeroInteger, -1);
            code.RBOp(Op::Choose);
            code.RBKey(KeyOf(end));
            code.RBLand(to_next);
            list = SkipSpaces(list);
            if (*list != ',')
                break;
            ++list;
        }
        if (!AtStatementEnd(list))
            return false;
    }
}

// CASE or CASE ELSE reached from the branch above: the block is done
bool CompileCase(RBStmtComp& code, Text statement)
{
    Text clause = statement;
    while (commandtbl_at(clause) != cmdEND_SELECT) {
        if (!(clause = FindCaseClause(StatementEnd(clause)).statement))
            return false;
    }
    RBGoto(code, StatementEnd(clause));
    return true;
}

// The graphics commands that compiled code calls with the values it has worked out, as it calls built-in functions.
constexpr int kSplicedCommands[] = {
    GetCommandValue("Text"),  GetCommandValue("Box"),    GetCommandValue("Line"), GetCommandValue("Pixel"),
    GetCommandValue("Colour"), GetCommandValue("Color"), GetCommandValue("Circle"), GetCommandValue("Triangle"),
    GetCommandValue("Arc"),   GetCommandValue("RBox"),
};
constexpr int cmdTEXT = GetCommandValue("Text");
constexpr int kLastTextString = 16; // TEXT takes strings among its first 17 values only

// A name alone in an argument that TEXT reads as its justification: its letters, or an empty view.
std::string_view JustificationAt(Text p, Text end)
{
    p = SkipSpaces(p);
    if (!IsSymbolReference(*p) || SkipSpaces(p + SymbolReferenceSize(*p)) != end)
        return {};
    const std::string_view letters = SymSpelling(p);
    std::array<uint8_t, kMaxNameLength + 1> name{};
    if (letters.size() > kMaxNameLength)
        return {};
    std::memcpy(name.data(), letters.data(), letters.size());
    return IsJustificationArgument(name.data()) ? letters : std::string_view();
}

// TEXT, BOX, LINE and the others: each argument worked out and replaced by a placeholder in the text that the
// command's handler then reads.
bool CompileGraphics(RBStmtComp& code, int command, Text p)
{
    for (const char* form : {"PLOT", "GRAPH", "AA", "SAVE", "RESTORE"}) {
        if (checkstring(p, form))
            return false;
    }
    if (command == GetCommandValue("Line") || command == GetCommandValue("Pixel") ||
        command == GetCommandValue("Circle"))
        code.RBOp(Op::DefaultCheck, kCheckLegacyColours);
    std::array<uint8_t, kLongestSpliceText + 2> text{};
    int length = 0;
    int values = 0;
    for (int argument = 0;; ++argument) {
        p = SkipSpaces(p);
        Text end = ArgumentEnd(p);
        if (!end)
            end = StatementEnd(p);
        if (command == cmdTEXT && argument == 4 && *p == '#') {
            text[length++] = '#';
            p = SkipSpaces(p + 1);
        }
        const std::string_view letters = command == cmdTEXT && argument == 3 ? JustificationAt(p, end) : "";
        if (!letters.empty()) {
            if (length + letters.size() > kLongestSpliceText)
                return false;
            std::memcpy(&text[length], letters.data(), letters.size());
            length += static_cast<int>(letters.size());
            p = end;
        } else if (p != end && !AtStatementEnd(p)) {
            const int type = RBEvaluateS(code, p);
            if (!type || p != end || values == kMostSplicedValues)
                return false;
            if (type == kTypeString && (command != cmdTEXT || values > kLastTextString))
                return false;
            text[length++] = kSpliceMark;
            text[length++] = PlaceholderLetter(type, values++);
        }
        if (length > kLongestSpliceText - 3)
            return false;
        if (*p != ',')
            break;
        text[length++] = ',';
        ++p;
    }
    if (!AtStatementEnd(p))
        return false;
    const int words = (length + 2) / 2;
    code.RBOp(Op::SpliceCommand, words, -values);
    code.RBOp(static_cast<uint16_t>(values));
    for (int i = 0; i < words; ++i)
        code.RBOp(static_cast<uint16_t>(text[2 * i] | text[2 * i + 1] << 8));
    code.RBOp(Op::End);
    return true;
}

} // namespace

bool CompileCommand(RBStmtComp& code, Text statement, int command)
{
    if (command == cmdBLIT || command == cmdBLIT_MEMORY)
        return CompileBlit(code, command, SkipSpaces(statement + kCommandTokenSize));
    if (command == cmdCONTINUE)
        return CompileContinue(code, SkipSpaces(statement + kCommandTokenSize));
    if (std::ranges::count(kSplicedCommands, command))
        return CompileGraphics(code, command, SkipSpaces(statement + kCommandTokenSize));
    if (command == cmdSELECT_CASE)
        return CompileSelect(code, statement, SkipSpaces(statement + kCommandTokenSize));
    if (command == cmdCASE || command == cmdCASE_ELSE)
        return CompileCase(code, statement);
    const Text arguments = SkipSpaces(statement + kCommandTokenSize);
    if (command == cmdLET)
        return CompileLet(code, arguments);
    if (command == cmdINC)
        return CompileInc(code, arguments);
    if (command == cmdIF)
        return CompileBlockIf(code, statement, arguments);
    if (command == GetCommandValue("GoTo") || command == GetCommandValue("GoSub")) {
        // GOTO or GOSUB number: the jump that its handler makes, to the line found now.
        const Text line = NumberedLine(arguments, true);
        if (line && command == GetCommandValue("GoSub")) {
            code.RBOp(Op::Gosub);
            code.RBKey(KeyOf(line));
        } else if (line) {
            RBGoto(code, line);
        }
        return line != nullptr;
    }
    if (command == cmdELSE || IsElseIf(command))
        return CompileElse(code, statement, arguments);
    if (command == cmdFOR)
        return CompileFor(code, statement, arguments);
    if (command == cmdNEXT) {
        code.RBOp(Op::Next);
        return true;
    }
    if (command == cmdDO)
        return CompileDo(code, statement, arguments);
    if (command == cmdLOOP)
        return CompileLoop(code, statement, arguments);
    if ((command == cmdEXIT_FOR || command == cmdEXIT_DO || command == cmdEXIT) && AtStatementEnd(arguments)) {
        code.RBOp(command == cmdEXIT_FOR ? Op::ExitFor : Op::ExitDo);
        return true;
    }
    if (command_handlers[command] == kReturnHandler || command_handlers[command] == kEndFunctionHandler) {
        if (!AtStatementEnd(arguments))
            return false;
        code.RBOp(command_handlers[command] == kReturnHandler ? Op::Return : Op::EndFunction);
        return true;
    }
    if (command == cmdLOCAL)
        return CompileLocal(code, arguments);
    if (command == cmdSTATIC)
        return CompileStatic(code, arguments);
    if (command_handlers[command] == kNullHandler) {
        code.RBOp(Op::End);
        return true;
    }
    return false;
}

} // namespace fw::stream
