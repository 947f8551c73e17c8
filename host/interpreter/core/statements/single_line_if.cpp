// A single-line IF is one record, inside which the statements of the chosen branch run one after the other.
#include "host/interpreter/core/run/flow_state.h"
#include "host/interpreter/core/source.h"
#include "host/interpreter/core/statements/handlers.h"

#include <utility>

namespace host {
namespace {

constexpr std::string_view kElse = "ELSE";

bool IsBareLineNumber(std::u16string_view text)
{
    return !text.empty() && std::ranges::all_of(text, IsDigitChar) && (text.size() == 1 || text.front() != '0');
}

class LineNumberJump final : public Statement {
public:
    explicit LineNumberJump(std::u16string_view number) : target_(number) {}
    void Run() const override { target_.Jump(); }

private:
    LabelTarget target_;
};

class InlineMode {
public:
    InlineMode() = default;
    ~InlineMode() { g_Flow.inline_mode = outer_; }

private:
    bool outer_ = std::exchange(g_Flow.inline_mode, true);
};

class InlineList final : public Statement {
public:
    // Every colon outside quotes ends a piece, also after a single-line IF in the list: that IF takes only its own
    // piece, and what follows it runs whatever its condition.
    explicit InlineList(std::u16string_view text) : text_(text)
    {
        for (size_t start = 0; start < text.size();) {
            const std::u16string_view piece = text.substr(start, FindStatementSeparator(text.substr(start)));
            const size_t next = std::min(start + piece.size() + 1, text.size());
            if (!TrimSpaces(piece).empty()) {
                const std::u16string_view rest = TrimSpaces(text.substr(next));
                const size_t rest_start = rest.empty() ? next : static_cast<size_t>(rest.data() - text.data());
                pieces_.push_back({std::make_shared<Source>(TrimSpaces(piece)), start, next, rest_start, rest.size()});
            }
            start = next;
        }
    }

    void Run() const override { RunHere(); }

    // Run, for a single-line IF that holds the list itself, without the call in between.
    [[gnu::always_inline]] void RunHere() const
    {
        // A branch that only writes a variable, as most do, needs none of what follows a piece.
        if (const Statement* only = pieces_.size() == 1 ? pieces_.front().source->statement.get() : nullptr;
            only && only->OnlyWritesVariable()) [[likely]] {
            const InlineMode mode;
            g_Flow.arrived_from_branch_test = false;
            g_Flow.jumped = false;
            return only->Run();
        }
        RunPieces();
    }

private:
    [[gnu::noinline]] void RunPieces() const
    {
        if (!CheckStackRoom())
            return;
        const InlineMode mode;
        for (const Piece& piece : pieces_) {
            if (!RunPiece(piece))
                return;
        }
    }

    struct Piece {
        std::shared_ptr<Source> source;
        size_t start; // in text_
        size_t next;
        // What TextFrom(next) gives, which a SUB entered by the piece keeps for its return: the text does not change.
        size_t rest_start;
        size_t rest_size;
    };

    // False when the list ends here, for now or for good.
    bool RunPiece(const Piece& piece) const
    {
        const int level = g_ScopeLevel;
        g_Flow.arrived_from_branch_test = false;
        g_Flow.jumped = false;
        RunSource(*piece.source);
        if (ErrorPending() || !IsRunActive())
            return false;

        // A SUB that a piece entered runs the rest of the list when it returns; a GOSUB jumps, and ends the list.
        if (g_ScopeLevel > level)
            KeepRestForReturn(piece, g_ScopeTable[g_ScopeLevel].rest_of_line);
        else if (!g_Flow.jumped && g_RunState != RunState::Running)
            ContinueAfterWait(piece);
        return !g_Flow.jumped && g_RunState == RunState::Running;
    }

    // The rest of the list after the piece, for the SUB that it entered; mostly nothing, since a call tends to end it.
    void KeepRestForReturn(const Piece& piece, std::u16string& rest) const
    {
        if (piece.rest_size == 0) [[likely]]
            rest.clear();
        else
            rest.assign(text_, piece.rest_start, piece.rest_size);
    }

    // A list within this one has no colons of its own, and can have left only its one statement to repeat.
    void ContinueAfterWait(const Piece& piece) const
    {
        PendingRest& rest = g_Flow.pending_rest;
        if (std::exchange(g_Flow.repeats, false))
            rest.text = TextFrom(piece.start);
        else if (rest.index == g_CurrentLineIndex)
            rest.text.append(u":").append(TextFrom(piece.next));
        else
            rest.text = TextFrom(piece.next);
        rest.index = rest.text.empty() ? 0 : g_CurrentLineIndex;
        if (rest.index != 0)
            g_NextLineIndex = rest.index;
    }

    std::u16string_view TextFrom(size_t position) const
    {
        return TrimSpaces(std::u16string_view(text_).substr(position));
    }

    std::u16string text_;
    std::vector<Piece> pieces_;
};

// A branch of a single-line IF: nothing, a jump to a line number, or a list of statements, which the IF runs itself.
struct Branch {
    StatementPtr statement;
    const InlineList* list = nullptr; // the statement, where it is a list
};

Branch ListBranch(std::u16string_view text)
{
    auto list = std::make_unique<InlineList>(text);
    const InlineList* held = list.get();
    return {.statement = std::move(list), .list = held};
}

// Only a branch that is a line number and nothing else jumps there; one that goes on after the number is a list of
// statements, of which the number is the first.
Branch CompileBranch(std::u16string_view branch, std::u16string_view trailing)
{
    branch = TrimSpaces(branch);
    if (IsBareLineNumber(branch))
        return {.statement = std::make_unique<LineNumberJump>(branch)};
    if (TrimSpaces(trailing).empty())
        return branch.empty() ? Branch{} : ListBranch(branch);
    return ListBranch(std::u16string(branch).append(u":").append(trailing));
}

class SingleLineIf final : public Statement {
public:
    SingleLineIf(Condition condition, Branch then_part, Branch else_part)
        : condition_(std::move(condition)), then_part_(std::move(then_part)), else_part_(std::move(else_part))
    {
    }

    void Run() const override
    {
        const Branch& chosen = condition_.IsTrue() ? then_part_ : else_part_;
        if (!chosen.statement || ErrorPending())
            return;
        if (chosen.list) [[likely]]
            return chosen.list->RunHere();
        chosen.statement->Run();
    }

private:
    Condition condition_;
    Branch then_part_;
    Branch else_part_;
};

} // namespace

// An ELSE that stands after a colon belongs to a later statement. What follows the first colon of the ELSE part runs
// after either branch.
StatementPtr CompileSingleLineIf(Condition condition, std::u16string_view branches)
{
    std::u16string_view then_part = branches;
    std::u16string_view else_part;
    std::u16string_view trailing;
    const size_t colon = FindStatementSeparator(branches);
    if (const size_t word = FindWordOutsideQuotes(branches, kElse); word < colon) {
        then_part = branches.substr(0, word);
        else_part = branches.substr(0, colon).substr(word + kElse.size());
        if (colon != kNotFound)
            trailing = branches.substr(colon + 1);
    }
    return std::make_unique<SingleLineIf>(std::move(condition), CompileBranch(then_part, trailing),
                                          CompileBranch(else_part, trailing));
}

void ExecuteInlineStatements(std::u16string_view text)
{
    const std::shared_ptr<Source> source = InternSource(text);
    if (!source->statement_list)
        source->statement_list = std::make_unique<InlineList>(text);
    source->statement_list->Run();
}

} // namespace host
