#include "host/interpreter/check/expression_check.h"

#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board_keywords.h"
#include "host/interpreter/core/expressions/parser.h"
#include "host/interpreter/core/program/preparation.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/statements/statement.h"
#include "host/interpreter/core/statements/statement_table.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/functions/function_table.h"
#include "host/interpreter/text/source_line.h"

namespace host {
namespace {

// The first fault of the expression that starts at the scan position and must end the statement.
std::string FinalExpressionFault()
{
    Parser parser;
    parser.ParseFinalExpression();
    return parser.Failure();
}

std::string ExpressionFault(std::u16string_view expression)
{
    const ScannerGuard guard(expression);
    return FinalExpressionFault();
}

class ExpressionCheck {
public:
    ExpressionCheck(int source_line, const ProgramDeclarations& declarations)
        : source_line_(source_line), declarations_(declarations)
    {
    }

    void Statement(std::u16string_view text)
    {
        if (CallsUnsimulatedFunction(common::ToUtf8(text)))
            return;
        const ScannerGuard guard(text);
        const std::string keyword = ScanStatementKeyword();
        if (keyword == "LET")
            return Assignment(&Parser::ParseTarget);
        if (keyword == "IF" || keyword == "ELSEIF")
            return Conditional(g_StatementText.text.substr(g_StatementText.position));
        if (keyword == "PRINT")
            return PrintList();
        if (keyword == "WHILE")
            return Report(FinalExpressionFault());
        if (keyword == "DO" || keyword == "LOOP") {
            if (AcceptKeyword("WHILE") || AcceptKeyword("UNTIL"))
                Report(FinalExpressionFault());
            return;
        }
        // As the dispatcher tells an assignment from a call of a SUB or of a command.
        if (keyword.empty() || FindStatement(keyword) || declarations_.parameter_counts.contains(keyword) ||
            g_CsubNames.contains(keyword) || (PeekChar() != '=' && PeekChar() != '('))
            return;
        if (IsFunctionName(keyword))
            return PartAssignment();
        g_StatementText.position = 0;
        Assignment(&Parser::ParseUnreservedTarget);
    }

private:
    void Report(const std::string& fault) const
    {
        if (!fault.empty())
            AddCheckProblem(source_line_, fault);
    }

    void Assignment(std::unique_ptr<Target> (Parser::*parse_target)())
    {
        Parser parser;
        (parser.*parse_target)();
        if (parser.Failure().empty() && AcceptText("="))
            parser.ParseFinalExpression();
        Report(parser.Failure());
    }

    // PRINT [#n,] item [, | ; item]...: an item is an expression, TAB(column) or @(x [, y] [, mode]), which the
    // interpreter reads apart and which are left out here, as is the file number.
    void PrintList()
    {
        if (AcceptText("#")) {
            SkipToOutsideBrackets(',');
            AcceptText(",");
        }
        while (!AtStatementEnd()) {
            if (AcceptText(",") || AcceptText(";"))
                continue;
            const size_t start = g_StatementText.position;
            if (AcceptText("@") || AcceptKeyword("TAB")) {
                SkipBracket();
                continue;
            }
            Parser parser;
            parser.ParseExpression();
            if (!parser.Failure().empty() || g_StatementText.position == start)
                return Report(parser.Failure());
        }
    }

    void SkipBracket()
    {
        const size_t close =
            PeekChar() == '(' ? FindClosingBracket(g_StatementText.text, g_StatementText.position) : kNotFound;
        g_StatementText.position = close == kNotFound ? g_StatementText.text.size() : close + 1;
    }

    void SkipToOutsideBrackets(char16_t wanted)
    {
        int depth = 0;
        for (size_t& at = g_StatementText.position; at < g_StatementText.text.size(); ++at) {
            const char16_t ch = g_StatementText.text[at];
            depth += (ch == '(') - (ch == ')');
            if (depth == 0 && ch == wanted)
                return;
        }
    }

    // MID$(a$, 2) = value, CTRLVAL(#3) = value: each function has its own target, and only the value is checked.
    void PartAssignment()
    {
        if (PeekChar() != '(')
            return;
        const size_t close = FindClosingBracket(g_StatementText.text, g_StatementText.position);
        if (close == kNotFound)
            return;
        g_StatementText.position = close + 1;
        if (AcceptText("="))
            Report(FinalExpressionFault());
    }

    // The host's parser knows no syntax of a board function that it does not simulate (CTRLVAL(#2)), and the
    // statement check reports such a call already.
    static bool CallsUnsimulatedFunction(const std::string& statement)
    {
        for (size_t at = 0; at < statement.size();) {
            if (statement[at] == '"') {
                at = std::min(statement.find('"', at + 1), statement.size()) + 1;
                continue;
            }
            const std::string_view name = source::NameAt(statement, at);
            if (name.empty()) {
                ++at;
                continue;
            }
            at += name.size();
            const std::string word = common::UpperCase(name);
            if (source::CharAt(statement, source::SkipSpaces(statement, at)) == '(' &&
                g_BoardFunctions.contains(word) && !IsHostFunction(word))
                return true;
        }
        return false;
    }

    static bool IsFunctionName(const std::string& name)
    {
        return IsHostFunction(name) || g_BoardFunctions.contains(name);
    }

    // condition THEN [statement | line] [ELSE statement | line], condition GOTO line, or a block IF's condition
    void Conditional(std::u16string_view rest)
    {
        const size_t then = FindWordOutsideQuotes(rest, "THEN");
        if (then == kNotFound)
            return Report(ExpressionFault(rest.substr(0, FindWordOutsideQuotes(rest, "GOTO"))));
        Report(ExpressionFault(rest.substr(0, then)));
        std::u16string_view branches = rest.substr(then + 4);
        const size_t other = FindWordOutsideQuotes(branches, "ELSE");
        Branch(branches.substr(0, other));
        if (other != kNotFound)
            Branch(branches.substr(other + 4));
    }

    // A line number alone is a jump.
    void Branch(std::u16string_view text)
    {
        const std::string branch(common::Trim(common::ToUtf8(text)));
        if (!branch.empty() && !std::ranges::all_of(branch, common::IsDigit<char>))
            Statement(text);
    }

    const int source_line_;
    const ProgramDeclarations& declarations_;
};

} // namespace

void CheckLineExpressions(std::string_view line, int source_line, const ProgramDeclarations& declarations)
{
    ExpressionCheck check(source_line, declarations);
    source::ForEachStatement(line, [&](std::string_view statement) { check.Statement(common::ToUtf16(statement)); });
}

} // namespace host
