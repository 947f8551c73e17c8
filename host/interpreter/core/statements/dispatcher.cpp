/*
 * Turns statement text into an object that can be run repeatedly, then runs it. ExecuteStatement
 * gets a Source for the text, CompileSource fills in its statement on first use, and later runs go
 * straight to Run. A keyword that is refused or unknown still compiles, into a statement whose Run
 * raises the message.
 */
#include "host/interpreter/core/statements/dispatcher.h"

#include "host/devices/models/board.h"
#include "host/devices/models/board_keywords.h"
#include "host/interpreter/core/expressions/parser.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/source.h"
#include "host/interpreter/core/statements/handlers.h"
#include "host/interpreter/core/statements/statement_table.h"

namespace host {
namespace {

constexpr std::string_view kPioMnemonics[] = {"JMP", "WAIT", "IN", "OUT", "PUSH", "PULL", "MOV", "NOP", "SET", "IRQ"};

// Compiling it raises nothing, so a bad statement that is never reached reports no error. One that
// is reached raises the message at each run.
class Refusal final : public Statement {
public:
    explicit Refusal(std::string message) : message_(std::move(message)) {}
    void Run() const override { SetInterpreterError(message_); }

private:
    std::string message_;
};

// For table rows without a compile function: the handler reads its arguments afresh at each run.
class HandlerCall final : public Statement {
public:
    HandlerCall(const StatementRow& row, SourcePosition arguments) : row_(row), arguments_(arguments) {}

    void Run() const override
    {
        arguments_.ResumeScan();
        row_.run();
        if (!row_.is_quick)
            NoteSlowWork();
    }

private:
    // Kept by reference, so the row must outlive the compiled statement.
    const StatementRow& row_;
    SourcePosition arguments_;
};

// Why the chosen board does not let the statement run; empty when it does.
std::string BoardRefusal(const std::string& keyword)
{
    // A following "=" makes the word a variable being assigned, whatever commands the board has.
    if (!g_BoardKeywordsLoaded || PeekChar() == '=')
        return {};
    // ScanStatementKeyword joins END SELECT into one word, which is looked up here as END.
    const std::string word = keyword == "ENDSELECT" ? "END" : keyword;
    if (g_BoardCommands.contains(word))
        return IsHostCommand(word) ? ""
                                   : keyword + " is a " + g_Board.name + " command that Quillon does not simulate yet";
    // These go on to the later steps: "(" may open an array element, as in dat(3) = 1, and
    // CompileUnknownCommand calls the routine or gives a more exact message.
    if (PeekChar() == '(' || IsRoutineName(keyword) || g_CsubNames.contains(keyword) || IsPioMnemonic(keyword))
        return {};
    return "Unknown command " + keyword + " (not a " + g_Board.name + " command)";
}

// A statement that starts with no keyword: an assignment or a call.
StatementPtr CompileUnknownCommand(const std::string& word)
{
    // The order matters: a PIO mnemonic is tested before the SUB table, so a SUB of that name is
    // not called. What passes every test is followed by "=" or "(" and is read as an assignment.
    if (PeekChar() != '=') {
        if (IsPioMnemonic(word)) {
            return MakeRefusal("Missing Program statement (" + word +
                               " is a PIO assembler command, so a SUB of that name is never called)");
        }
        if (const auto routine = g_SubTable.find(word); routine != g_SubTable.end())
            return CompileSubCall(routine->second);
        if (g_CsubNames.contains(word)) {
            return MakeRefusal("CSUB " + word +
                               " is machine code for the Zedu: it can't run on a PC (Deploy and try it on the Zedu)");
        }
        if (PeekChar() != '(')
            return MakeRefusal("Unknown command " + word);
    }
    // The word has already been scanned, and CompileAssignment needs the position at the
    // statement's start.
    g_StatementText.position = 0;
    return CompileAssignment();
}

StatementPtr CompileStatement(Source& source)
{
    ScanFrom(source, 0);
    const std::string keyword = ScanStatementKeyword();
    if (keyword.empty())
        return MakeRefusal("Syntax error");
    // The board is asked before the table, so a statement with a row can still be refused.
    if (std::string refusal = BoardRefusal(keyword); !refusal.empty())
        return MakeRefusal(std::move(refusal));

    const StatementRow* row = FindStatement(keyword);
    if (!row)
        return CompileUnknownCommand(keyword);
    return row->compile ? row->compile() : std::make_unique<HandlerCall>(*row, SourcePosition::Here());
}

} // namespace

StatementPtr MakeRefusal(std::string message)
{
    return std::make_unique<Refusal>(std::move(message));
}

Condition::Condition(std::u16string_view text) : source_(std::make_shared<Source>(text))
{
    // The condition is parsed from its own Source, and the guard then gives the scanner back to
    // the statement being compiled.
    const ScannerGuard guard;
    ScanFrom(*source_, 0);
    expression_ = Parser().ParseFinalExpression();
}

std::string ScanStatementKeyword()
{
    if (AcceptText("?"))
        return "PRINT";
    std::string keyword = ScanName();
    if (keyword == "ELSE" && AcceptKeyword("IF"))
        return "ELSEIF";
    if (keyword == "END") {
        // Looks ahead without moving the scanner. Only when IF or SELECT is all that remains is it
        // joined, giving ENDIF or ENDSELECT; otherwise the keyword stays END and the rest is left
        // to be read.
        if (const std::string rest = ToUpperName(GetRestOfStatement()); rest == "IF" || rest == "SELECT")
            keyword += ScanName();
    }
    return keyword;
}

void CompileSource(Source& source)
{
    if (!source.statement)
        source.statement = CompileStatement(source);
}

void RunSource(Source& source)
{
    CompileSource(source);
    source.statement->Run();
}

void ExecuteStatement(std::u16string_view text)
{
    // An error that is already pending stays as it is, and nothing runs on top of it.
    if (ErrorPending() || !CheckStackRoom())
        return;
    const StatementExecution execution;
    const ScannerGuard guard;
    // Running out of memory while compiling or running becomes an ordinary interpreter error.
    try {
        RunSource(*InternSource(text));
    } catch (const std::bad_alloc&) {
        SetInterpreterError(kNotEnoughMemory);
    }
}

bool IsPioMnemonic(std::string_view word)
{
    return std::ranges::count(kPioMnemonics, word) > 0;
}

} // namespace host
