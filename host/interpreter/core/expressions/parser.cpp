/*
 * Recursive descent over the shared scan position in g_StatementText, giving a tree of nodes that
 * is evaluated later. Each precedence level reads a prefix operator or the next tighter level,
 * then folds the binary operators of its own level onto the left, down to literals, names and
 * brackets. The first fault sets failed_, which stops the loops and the demands for closing
 * brackets, so the tree read so far comes back with a failure node in it. The failure and the
 * operator count last as long as the Parser, across all that it parses.
 */
#include "host/interpreter/core/expressions/parser.h"

#include "common/text/encoding.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_keywords.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/functions/system_values.h"

namespace host {
namespace {

// Together these bound the height of a tree, and so the native stack that building and evaluating it take.
constexpr int kMaxNesting = 256;
// A chain such as 1+1+1 grows taller with each operator without nesting, so operators have a limit
// of their own. The count is never reset within a Parser.
constexpr int kMaxOperators = 4000;

// A literal of at most this many digits always fits a 64-bit integer; a longer one is a float, even where it would fit.
constexpr size_t kMaxExactDigits = 18;

// The first match wins, so the order of the table matters. A symbol that starts like a name, such
// as NOT, must match as a keyword, the others as plain text.
template <class Operator>
const Operator* AcceptOperator(std::span<const Operator> operators, Precedence level)
{
    for (const Operator& candidate : operators) {
        const std::string_view symbol = candidate.symbol;
        if (candidate.precedence == level && (IsNameChar(symbol[0]) ? AcceptKeyword(symbol) : AcceptText(symbol)))
            return &candidate;
    }
    return nullptr;
}

// Relies on the enumerators running from loosest to tightest without gaps: Power gives Sign, and
// Sign gives Term. Term has no successor, so ParseLevel returns before asking for one.
Precedence Tighter(Precedence level)
{
    return static_cast<Precedence>(static_cast<int>(level) + 1);
}

// The position after the exponent that starts at `at`, or `at` when none does.
size_t SkipExponent(size_t at)
{
    // In 1E+5 with `at` on the E, the result is the position after the 5. In 1E or 1E+ no digit
    // follows, so the E stays unread.
    if (common::ToUpper(CharCodeAt(at)) != 'E')
        return at;
    size_t end = at + 1;
    if (CharCodeAt(end) == '+' || CharCodeAt(end) == '-')
        ++end;
    if (!IsDigitChar(CharCodeAt(end)))
        return at;
    while (IsDigitChar(CharCodeAt(end)))
        ++end;
    return end;
}

ExpressionPtr ParseDecimalLiteral()
{
    const size_t start = g_StatementText.position;
    size_t end = start;
    while (IsDigitChar(CharCodeAt(end)) || CharCodeAt(end) == '.')
        ++end;
    g_StatementText.position = SkipExponent(end);

    const std::u16string_view literal = g_StatementText.text.substr(start, g_StatementText.position - start);
    // 42 becomes an integer, while 4.0 and 4E2 become floats, as a point or an E is no digit.
    if (literal.size() > kMaxExactDigits || !std::ranges::all_of(literal, IsDigitChar))
        return MakeNumberLiteral(Operand::Float(ParseDecimalNumber(literal)));
    size_t at = 0;
    return MakeNumberLiteral(Operand::Integer(ParseDigitsInBase(literal, at, 10)));
}

// Passes over what the function will read for itself when it runs.
ExpressionPtr ParseScanningCall(ScanningFunction function, FunctionSyntax syntax)
{
    const SourcePosition start = SourcePosition::Here();
    size_t end = start.position;
    // With a variable name, the bracket looked for next is the one after the name. Bare syntax
    // takes neither branch and passes over nothing.
    if (syntax == FunctionSyntax::VariableName && !ScanName().empty())
        end = g_StatementText.position;
    if (syntax != FunctionSyntax::Bare && PeekChar() == '(') {
        const size_t close = FindClosingBracket(g_StatementText.text, g_StatementText.position);
        // An unclosed bracket takes the rest of the text with it.
        end = close == kNotFound ? g_StatementText.text.size() : close + 1;
    }
    g_StatementText.position = end;
    return MakeScanningCall(function, start, end);
}

bool IsBoardFunction(std::string_view name)
{
    return g_BoardKeywordsLoaded && g_BoardFunctions.contains(name);
}

// Tells a whole array, name(), from an expression that merely begins that way, such as name() + 1.
bool AtArgumentEnd()
{
    return PeekChar() == ',' || PeekChar() == ')' || AtStatementEnd();
}

} // namespace

ExpressionPtr Parser::ParseExpression()
{
    return ParseNested(Precedence::Or);
}

ExpressionPtr Parser::ParseFinalExpression()
{
    ExpressionPtr expression = ParseExpression();
    // Text left over becomes a failure that wraps the expression, so 1 2 evaluates the 1 and then
    // raises the error. After an earlier fault the reading stopped midway, and the rest is no
    // second fault.
    return failed_ || AtStatementEnd() ? std::move(expression) : Fail(SyntaxErrorHere(), std::move(expression));
}

ExpressionPtr Parser::ParseNested(Precedence level)
{
    // Brackets, arguments, indexes and prefix operators all pass through here. The descent from
    // level to level is not counted, as the number of levels bounds it.
    if (nesting_ == kMaxNesting)
        return Fail(std::string(kTooComplex));
    ++nesting_;
    ExpressionPtr expression = ParseLevel(level);
    --nesting_;
    return expression;
}

ExpressionPtr Parser::ParseLevel(Precedence level)
{
    if (level == Precedence::Term)
        return ParseTerm();

    ExpressionPtr left = ParsePrefixed(level);
    while (!failed_) {
        const BinaryOperator* binary = AcceptOperator(BinaryOperators(), level);
        if (!binary)
            break;
        if (++operators_ > kMaxOperators)
            return Fail(std::string(kTooComplex));
        // The right side is read one level tighter, so operators group to the left: 2^3^2 is
        // (2^3)^2, which is 64. If the right side fails, the node is still built around its
        // failure, and failed_ ends the loop.
        left = binary->make(std::move(left), ParseLevel(Tighter(level)));
        if (level == Precedence::Comparison)
            break; // comparisons do not chain
    }
    return left;
}

ExpressionPtr Parser::ParsePrefixed(Precedence level)
{
    const PrefixOperator* prefix = AcceptOperator(PrefixOperators(), level);
    // The operand is read at the same level, so prefixes may repeat, as in NOT NOT a. Going
    // through ParseNested makes a long row of them count as nesting.
    return prefix ? prefix->make(ParseNested(level)) : ParseLevel(Tighter(level));
}

ExpressionPtr Parser::ParseTerm()
{
    if (AtStatementEnd())
        return Fail("Expression expected");
    if (AcceptText("(")) {
        ExpressionPtr inner = ParseExpression();
        CloseBracket(inner);
        return inner;
    }

    const char16_t first = PeekChar();
    if (first == '"')
        return ParseStringLiteral();
    if (IsDigitChar(first) || first == '.')
        return ParseDecimalLiteral();
    if (first == '&')
        return ParseBasedLiteral();
    return IsNameStartChar(first) ? ParseName() : Fail(SyntaxErrorHere());
}

ExpressionPtr Parser::ParseStringLiteral()
{
    const size_t start = g_StatementText.position + 1;
    // The text ends at the very next quote, so a literal cannot contain one.
    const size_t close = g_StatementText.text.find(u'"', start);
    if (close == kNotFound)
        return Fail("Missing closing quote");
    g_StatementText.position = close + 1;
    return MakeStringLiteral(g_StatementText.text.substr(start, close - start));
}

ExpressionPtr Parser::ParseBasedLiteral()
{
    const int base = BaseOfPrefixLetter(CharCodeAt(g_StatementText.position + 1));
    if (base == 0)
        return Fail(SyntaxErrorHere());
    g_StatementText.position += 2;
    return MakeNumberLiteral(Operand::Integer(ParseDigitsInBase(g_StatementText.text, g_StatementText.position, base)));
}

// Built-in functions come before the program's own, and those before its variables.
ExpressionPtr Parser::ParseName()
{
    const std::string name = ScanName();
    if (const BuiltinFunction* function = FindBuiltinFunction(name))
        return ParseBuiltinCall(*function);
    if (const ScanningFunction system_value = FindSystemValue(name))
        return ParseScanningCall(system_value, FunctionSyntax::Bare);

    if (IsFunctionName(name)) {
        // Used without a check, which needs IsFunctionName to be true only for names in
        // g_SubTable.
        const std::shared_ptr<Routine>& function = g_SubTable.find(name)->second;
        return AcceptText("(") ? MakeUserCall(function, ParseBracketedArguments()) : MakeBareUserCall(function);
    }

    // Peeks instead of accepting, as ParseElement records the position of the bracket before
    // reading it.
    ExpressionPtr variable = PeekChar() == '(' ? MakeElement(ParseElement(name)) : MakeVariable(name);
    return IsBoardFunction(name) ? MakeUnsimulatedFunction(name, std::move(variable)) : std::move(variable);
}

ExpressionPtr Parser::ParseBuiltinCall(const BuiltinFunction& function)
{
    // Comes before the check of the board, which therefore applies only to functions whose
    // arguments are parsed here.
    if (function.scan)
        return ParseScanningCall(function.scan, function.syntax);
    if (function.syntax == FunctionSyntax::ValueOrNow)
        return ParseDateArgument(function);
    if (g_BoardKeywordsLoaded && !IsBoardFunction(function.name))
        return Fail(std::string(function.name) + " is not available on " + g_Board.name);
    return MakeBuiltinCall(function, AcceptText("(") ? ParseBracketedArguments() : ArgumentList());
}

ExpressionPtr Parser::ParseDateArgument(const BuiltinFunction& function)
{
    if (!AcceptText("("))
        return Fail("Expected (");
    // Tried first, as NOW would otherwise be read as a name. It is passed on as an empty argument
    // list, which is why empty brackets are refused below: the two would look the same.
    if (AcceptKeyword("NOW"))
        return AcceptText(")") ? MakeBuiltinCall(function, {}) : Fail("Expected )");
    if (AcceptText(")"))
        return Fail(std::string(function.name) + " needs a value or NOW");
    return MakeBuiltinCall(function, ParseBracketedArguments());
}

ElementSyntax Parser::ParseElement(const std::string& name)
{
    // Whether the name leads to a plain array or an array of structures is known only at run time,
    // so both keys are interned, and the bracket's position is kept for reading the member from
    // the text.
    ElementSyntax element{name, &InternKey(name + "()"), &InternKey(name + "{}"), SourcePosition::Here()};
    AcceptText("(");
    // Empty brackets are a fault only if this turns out to be no whole-array argument, so the reading goes on.
    element.first = PeekChar() == ')' ? MakeFailure(SyntaxErrorHere()) : ParseExpression();
    if (!failed_ && AcceptText(","))
        element.second = ParseExpression();
    CloseBracket(element.second ? element.second : element.first);

    // A point before a digit, as in a(1).5, starts no member and is left unread. A member's error
    // is made here, at the point, but raised only if the array turns out to be plain.
    if (!failed_ && PeekChar() == '.' && !IsDigitChar(CharCodeAt(g_StatementText.position + 1))) {
        element.member_error = SyntaxErrorHere();
        AcceptText(".");
        ScanName();
    }
    return element;
}

std::unique_ptr<Target> Parser::ParseTarget()
{
    const size_t start = g_StatementText.position;
    if (IsReservedWord(ScanName()))
        return Target::Refused("Variable name");
    // The name was scanned only to test it, and ParseUnreservedTarget reads it again.
    g_StatementText.position = start;
    return ParseUnreservedTarget();
}

std::unique_ptr<Target> Parser::ParseUnreservedTarget()
{
    const std::string name = ScanName();
    // A refusal travels in the target and does not go through Fail, so Failure() does not report
    // it.
    if (name.empty())
        return Target::Refused("Variable name expected");
    return PeekChar() == '(' ? std::make_unique<Target>(ParseElement(name)) : std::make_unique<Target>(name);
}

ArgumentSyntax Parser::ParseArgument()
{
    ArgumentSyntax argument{.start = SourcePosition::Here()};
    if (const std::string name = ScanName(); !name.empty()) {
        argument.structure = &InternKey(name + "{}");
        // F() with F a function is a call without arguments, not a whole array.
        if (AcceptText("(") && AcceptText(")") && AtArgumentEnd() && !IsFunctionName(name))
            argument.whole_array = &InternKey(name + "()");
    }
    // The argument is read a second time as an expression. For a whole array that gives the
    // failure node of empty brackets.
    g_StatementText.position = argument.start.position;
    argument.expression = ParseExpression();
    argument.text = common::ToUtf8(TrimSpaces(
        g_StatementText.text.substr(argument.start.position, g_StatementText.position - argument.start.position)));
    argument.Settle();
    return argument;
}

ArgumentList Parser::ParseArguments()
{
    ArgumentList arguments;
    do {
        arguments.push_back(ParseArgument());
    } while (!failed_ && AcceptText(","));
    return arguments;
}

// The "(" has been read.
ArgumentList Parser::ParseBracketedArguments()
{
    if (AcceptText(")"))
        return {};
    ArgumentList arguments = ParseArguments();
    if (!failed_ && !AcceptText(")"))
        arguments.push_back({.expression = Fail("Expected )")});
    return arguments;
}

ArgumentList Parser::ParseSubArguments()
{
    if (AtStatementEnd())
        return {};
    // The brackets come off only when one pair spans the rest: (1, 2) is two arguments, while (1)
    // + 2, 3 begins with an expression.
    if (IsWholeParenthesised(GetRestOfStatement()) && AcceptText("("))
        return ParseBracketedArguments();
    return ParseArguments();
}

void Parser::CloseBracket(ExpressionPtr& last)
{
    // Wraps the last expression read, so that it is evaluated before the missing bracket is
    // reported.
    if (!failed_ && !AcceptText(")"))
        last = Fail("Expected )", std::move(last));
}

ExpressionPtr Parser::Fail(std::string message, ExpressionPtr before)
{
    // Only the first message is kept, and it is copied because the node takes the string below.
    if (!failed_)
        failure_ = message;
    failed_ = true;
    return MakeFailure(std::move(message), std::move(before));
}

} // namespace host
