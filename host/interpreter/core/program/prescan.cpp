// Pairs every block's opener with its closer, so that no statement has to search for its partner when it runs.
#include "common/text/encoding.h"
#include "host/interpreter/core/program/preparation.h"
#include "host/interpreter/core/run/calls.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/statements/statement.h"
#include "host/interpreter/core/variables/structures.h"
#include "host/interpreter/frontend.h"

#include <utility>

namespace host {
namespace {

constexpr size_t kMaxCheckProblems = 200;
// Tested before each statement, so a 255th open block is refused at the statement after its
// opener.
constexpr size_t kMaxOpenBlocks = 254; // of one kind

void ReportProblem(int source_line, std::string_view text, std::string_view message)
{
    if (g_CheckMode)
        return AddCheckProblem(source_line, message);
    HighlightLine(source_line);
    SetStatusText("Error in line " + std::to_string(source_line) + ": " + std::string(message));
    ShowLineErrorDialog("Error", source_line, text, message);
}

// The open blocks of one kind, innermost last.
struct BlockStack {
    // Both are indexes into g_ProgramLines. The last branch is the newest statement of the block's
    // chain, whose link waits for the next one; at first it is the opener itself.
    struct Block {
        int opener;
        int last_branch;
    };

    std::string_view unclosed; // the message for a block that is never closed
    std::vector<Block> blocks;

    // 0 can stand for none because the program's records start at 1.
    int Innermost() const { return blocks.empty() ? 0 : blocks.back().opener; }
};

// Its functions are false after they have reported a problem.
class Prescan {
public:
    bool Run()
    {
        for (index_ = 1; index_ <= g_LineCount; ++index_) {
            if (!Visit(g_ProgramLines[index_]))
                return false;
        }
        return CheckEverythingClosed();
    }

private:
    // The order decides which kind is reported first when several are left open.
    std::array<const BlockStack*, 5> Stacks() const { return {&dos_, &fors_, &whiles_, &ifs_, &selects_}; }

    bool Visit(ProgramLine& line)
    {
        // Links of an earlier scan must not survive, as the same records may be scanned again.
        line.link = line.block_end = 0;
        // Noted before the keyword is acted on: a DO gets the loop around it, while its LOOP still
        // gets that DO.
        line.enclosing_do = dos_.Innermost();
        line.enclosing_for = fors_.Innermost();
        if (std::ranges::any_of(Stacks(),
                                [](const BlockStack* stack) { return stack->blocks.size() > kMaxOpenBlocks; }))
            return Fail("Blocks nested too deeply");

        // Scanning the keyword leaves the position behind it, where OpenRoutine reads the name and
        // CloseRoutine the word after END.
        SetStatementText(line.text);
        return VisitKeyword(ScanStatementKeyword());
    }

    bool VisitKeyword(const std::string& keyword)
    {
        if (keyword == "DO")
            return Open(dos_);
        if (keyword == "LOOP")
            return CloseLoop(dos_, "LOOP without DO");
        if (keyword == "FOR")
            return Open(fors_);
        if (keyword == "NEXT")
            return CloseLoop(fors_, "NEXT without FOR");
        if (keyword == "WHILE")
            return Open(whiles_);
        if (keyword == "WEND")
            return CloseLoop(whiles_, "WEND without WHILE");
        // A single-line IF opens nothing, since its one record holds the whole of it and no END IF
        // follows.
        if (keyword == "IF")
            return !IsBlockIf() || Open(ifs_);
        if (keyword == "ELSEIF" || keyword == "ELSE")
            return AddBranch(ifs_, keyword + " without IF");
        if (keyword == "ENDIF")
            return CloseBranches(ifs_, "END IF without IF");
        if (keyword == "SELECT")
            return Open(selects_);
        if (keyword == "CASE")
            return AddBranch(selects_, "CASE without SELECT CASE");
        if (keyword == "ENDSELECT")
            return CloseBranches(selects_, "END SELECT without SELECT CASE");
        if (keyword == "SUB" || keyword == "FUNCTION")
            return OpenRoutine(keyword);
        if (keyword == "END")
            return CloseRoutine(ToUpperName(GetRestOfStatement()));
        if (keyword == "TYPE" && PeekChar() != '(')
            return DefineType();
        return true;
    }

    static bool IsBlockIf()
    {
        return FindWordOutsideQuotes(g_StatementText.text, "THEN") != kNotFound &&
               !IsSingleLineIf(g_StatementText.text);
    }

    bool Open(BlockStack& stack) const
    {
        stack.blocks.push_back({index_, index_});
        return true;
    }

    // Links the previous branch to this statement and makes this one the chain's end. With IF at
    // 3, ELSEIF at 5, ELSE at 8 and END IF at 10, the links run 3 to 5 to 8 to 10.
    bool AddBranch(BlockStack& stack, std::string_view stray) const
    {
        if (stack.blocks.empty())
            return Fail(stray);
        g_ProgramLines[stack.blocks.back().last_branch].link = index_;
        stack.blocks.back().last_branch = index_;
        return true;
    }

    // A loop has no middle branches, so AddBranch links the opener straight to the closer, and the
    // closer is then linked back: DO at 4 and LOOP at 9 point at each other. The opener must be
    // read before the block is popped.
    bool CloseLoop(BlockStack& stack, std::string_view stray) const
    {
        if (!AddBranch(stack, stray))
            return false;
        g_ProgramLines[index_].link = stack.Innermost();
        stack.blocks.pop_back();
        return true;
    }

    bool CloseBranches(BlockStack& stack, std::string_view stray) const
    {
        if (!AddBranch(stack, stray))
            return false;
        // AddBranch has just joined this statement to the chain, so the walk from the opener ends
        // here. In a chain 3, 5, 8, 10, the first three get block_end 10, and the closer keeps 0
        // in both fields.
        for (int branch = stack.Innermost(); branch != index_; branch = g_ProgramLines[branch].link)
            g_ProgramLines[branch].block_end = index_;
        stack.blocks.pop_back();
        return true;
    }

    bool OpenRoutine(const std::string& keyword)
    {
        if (routine_ != 0)
            return Fail(keyword + " inside another SUB or FUNCTION");
        const std::string name = ScanName();
        if (name.empty())
            return Fail(keyword + " name expected");
        // Names that differ only in their suffix collide here, though g_SubTable would keep them
        // apart.
        if (!g_RoutineBaseNames.emplace(BaseVariableName(name)).second)
            return Fail("Duplicate name");
        // The signature stays unset until the first call, when OpenLevel has ReadSignature parse
        // the header.
        g_SubTable[name] = std::make_shared<Routine>(Routine{&InternKey(name), index_, keyword == "FUNCTION"});
        routine_ = index_;
        routine_keyword_ = keyword;
        return true;
    }

    bool CloseRoutine(const std::string& keyword)
    {
        // A plain END, or END with another word, closes no routine and passes.
        if (keyword != "SUB" && keyword != "FUNCTION")
            return true;
        if (routine_ == 0 || keyword != routine_keyword_)
            return Fail("END " + keyword + " without " + keyword);
        // Marks the routine closed and links its header to its end in one step. RunFunctionBody
        // takes the FUNCTION's end from this link.
        g_ProgramLines[std::exchange(routine_, 0)].link = index_;
        return true;
    }

    bool DefineType() const
    {
        const int end = FindEndType(index_);
        if (end == 0)
            return Fail("TYPE without END TYPE");
        g_ProgramLines[index_].link = end;
        return DefineStructureType(index_, end);
    }

    // Runs only when every statement has passed, so a stray closer is reported before a duplicate
    // label, and that before an unclosed block. Of two open DOs at 3 and 7, the one at 7 is named.
    bool CheckEverythingClosed() const
    {
        if (g_DuplicateLabel) {
            ReportProblem(g_DuplicateLabel->source_line, g_DuplicateLabel->text, "Duplicate label");
            return false;
        }
        for (const BlockStack* stack : Stacks()) {
            if (!stack->blocks.empty())
                return FailAt(stack->Innermost(), stack->unclosed);
        }
        return routine_ == 0 || FailAt(routine_, routine_keyword_ + " without END " + routine_keyword_);
    }

    bool Fail(std::string_view message) const { return FailAt(index_, message); }

    // The constant false lets a caller report and give up in one return.
    static bool FailAt(int index, std::string_view message)
    {
        ReportPrescanError(index, message);
        return false;
    }

    int index_ = 0;
    BlockStack dos_{"DO without LOOP"};
    BlockStack fors_{"FOR without NEXT"};
    BlockStack whiles_{"WHILE without WEND"};
    BlockStack ifs_{"IF without END IF"};
    BlockStack selects_{"SELECT CASE without END SELECT"};
    int routine_ = 0; // the header of the one that is open
    std::string routine_keyword_;
};

} // namespace

bool PrescanProgram()
{
    const ScannerGuard guard;
    // Emptied here as well as in PrepareProgramText; otherwise a second scan of the same text
    // would find each routine's name already taken.
    g_SubTable.clear();
    g_RoutineBaseNames.clear();
    ClearStructureTypes();
    ClearInterpreterError();
    const bool sound = Prescan().Run();
    ClearInterpreterError();
    ForgetCompiledStatements(); // what a TYPE's bounds were parsed into did not know every routine
    return sound;
}

void ReportPrescanError(int index, std::string_view message)
{
    const ProgramLine& line = ProgramLineAt(index);
    ReportProblem(line.source_line, common::ToUtf8(line.text), message);
}

void AddCheckProblem(int source_line, std::string_view message)
{
    CheckProblem problem{source_line, std::string(message)};
    // The limit is tested first, so the search for a duplicate never goes through a full list.
    if (g_CheckProblems.size() < kMaxCheckProblems && std::ranges::count(g_CheckProblems, problem) == 0)
        g_CheckProblems.push_back(std::move(problem));
}

} // namespace host
