// Jumps to labels and line numbers. A target is looked up as it is written, never evaluated.
#include "common/text/encoding.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/flow_state.h"
#include "host/interpreter/core/statements/handlers.h"

namespace host {
namespace {

constexpr size_t kMaxOpenGosubs = 65;

void GosubLabel(std::u16string_view target)
{
    if (!Require(g_Flow.gosub_stack.size() < kMaxOpenGosubs, "GOSUB nested too deeply"))
        return;
    GotoLabel(target);
    if (!ErrorPending())
        g_Flow.gosub_stack.push_back({.line = g_CurrentLineIndex + 1});
}

} // namespace

void GotoLabel(std::u16string_view target)
{
    if (!Require(!target.empty(), "Label or line number expected"))
        return;
    if (const auto label = g_Labels.find(ToUpperName(target)); label != g_Labels.end())
        JumpTo(label->second);
    else
        SetInterpreterError("Label not found: " + common::ToUtf8(target));
}

void StmtGoto()
{
    GotoLabel(GetRestOfStatement());
}

void StmtGosub()
{
    GosubLabel(GetRestOfStatement());
}

void StmtReturn()
{
    if (!Require(!g_Flow.gosub_stack.empty(), "RETURN without GOSUB"))
        return;
    GosubReturn back = std::move(g_Flow.gosub_stack.back());
    g_Flow.gosub_stack.pop_back();
    JumpTo(back.line);
    if (!back.rest_of_line.empty() && back.line > 1) {
        g_Flow.pending_rest = {back.line - 1, std::move(back.rest_of_line)};
        JumpTo(g_Flow.pending_rest.index);
    }
}

// ON n GOTO | GOSUB target [, target ...]
void StmtOnJump()
{
    const int64_t choice = EvalInteger();
    const bool is_gosub = AcceptKeyword("GOSUB");
    if (!Require(is_gosub || AcceptKeyword("GOTO"), "ON supports ERROR, KEY, and n GOTO / GOSUB for now"))
        return;
    const std::vector<std::u16string> targets = SplitTopLevelArgs(GetRestOfStatement());
    if (choice >= 1 && choice <= std::ssize(targets))
        (is_gosub ? GosubLabel : GotoLabel)(targets[choice - 1]);
}

} // namespace host
