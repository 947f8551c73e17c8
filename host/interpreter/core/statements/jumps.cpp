// Jumps to labels and line numbers. A target is looked up as it is written, never evaluated.
#include "common/text/encoding.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/expressions/parser.h"
#include "host/interpreter/core/run/flow_state.h"
#include "host/interpreter/core/source.h"
#include "host/interpreter/core/statements/handlers.h"

namespace host {
namespace {

constexpr size_t kMaxOpenGosubs = 65;

[[gnu::noinline]] void GrowReturnStack()
{
    std::vector<GosubReturn>& stack = g_Flow.gosub_stack;
    stack.reserve(2 * stack.capacity() + 8);
}

// Made in place: a record that is moved in costs as much again as the jump. The room is made first and out of line,
// so that the push itself saves no registers.
void PushReturn()
{
    std::vector<GosubReturn>& stack = g_Flow.gosub_stack;
    if (stack.size() == stack.capacity()) [[unlikely]]
        GrowReturnStack();
    if (stack.size() == stack.capacity())
        __builtin_unreachable();
    stack.emplace_back().line = g_CurrentLineIndex + 1;
}

// GOTO target
class Goto final : public Statement {
public:
    Goto() : target_(GetRestOfStatement()) {}
    void Run() const override { target_.Jump(); }

private:
    LabelTarget target_;
};

// GOSUB target
class Gosub final : public Statement {
public:
    Gosub() : target_(GetRestOfStatement()) {}

    void Run() const override
    {
        if (!Require(g_Flow.gosub_stack.size() < kMaxOpenGosubs, "GOSUB nested too deeply"))
            return;
        if (target_.Jump())
            PushReturn();
    }

private:
    LabelTarget target_;
};

} // namespace

LabelTarget::LabelTarget(std::u16string_view target) : target_(target), name_(ToUpperName(target)) {}

bool LabelTarget::Jump() const
{
    if (found_for_ != g_ProgramVersion) {
        if (!Require(!target_.empty(), "Label or line number expected"))
            return false;
        const auto label = g_Labels.find(name_);
        if (label == g_Labels.end()) {
            SetInterpreterError("Label not found: " + common::ToUtf8(target_));
            return false;
        }
        index_ = label->second;
        found_for_ = g_ProgramVersion;
    }
    JumpTo(index_);
    return true;
}

void GotoLabel(std::u16string_view target)
{
    LabelTarget(target).Jump();
}

StatementPtr CompileGoto()
{
    return std::make_unique<Goto>();
}

StatementPtr CompileGosub()
{
    return std::make_unique<Gosub>();
}

void StmtReturn()
{
    if (!Require(!g_Flow.gosub_stack.empty(), "RETURN without GOSUB"))
        return;
    JumpTo(g_Flow.gosub_stack.back().line);
    g_Flow.gosub_stack.pop_back();
}

namespace {

// ON n GOTO | GOSUB target [, target ...]. A choice outside the list goes on with the next statement.
class OnJump final : public Statement {
public:
    OnJump()
    {
        SkipBlanks();
        choice_ = Parser().ParseExpression();
        is_gosub_ = AcceptKeyword("GOSUB");
        has_keyword_ = is_gosub_ || AcceptKeyword("GOTO");
        if (has_keyword_) {
            for (const std::u16string& target : SplitTopLevelArgs(GetRestOfStatement()))
                targets_.emplace_back(target);
        }
    }

    void Run() const override
    {
        std::u16string text;
        const Operand value = choice_->Evaluate(text);
        const int64_t choice = Require(!value.IsString(), kExpectedNumber) ? RoundHalfAway(value.AsNumber()) : 0;
        if (!Require(has_keyword_, "ON supports ERROR, KEY, and n GOTO / GOSUB for now"))
            return;
        if (choice < 1 || choice > std::ssize(targets_))
            return;
        if (is_gosub_ && !Require(g_Flow.gosub_stack.size() < kMaxOpenGosubs, "GOSUB nested too deeply"))
            return;
        if (targets_[choice - 1].Jump() && is_gosub_)
            PushReturn();
    }

private:
    ExpressionPtr choice_;
    bool is_gosub_ = false;
    bool has_keyword_ = false;
    std::vector<LabelTarget> targets_;
};

} // namespace

StatementPtr CompileOnJump()
{
    return std::make_unique<OnJump>();
}

} // namespace host
