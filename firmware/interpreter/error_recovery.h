// Coming back from an error instead of returning to the prompt.
#pragma once

#include <cstdint>

namespace fw {

// Which errors come back.
enum class Recovery : uint8_t {
    None,
    Skip,  // those that ON ERROR SKIP or IGNORE lets pass
    Catch, // all, unreported and unlogged
};

// Runs `work`. After an error that comes back the result is false, KXErrMsg and KXerrno tell of it, and the SUB level
// and the depth of the statement loop are as they were. END and the break key still leave for the prompt.
bool RunRecovering(Recovery recovery, void (*work)(void*), void* closure);

template <typename Work>
bool RunRecovering(Recovery recovery, Work work)
{
    return RunRecovering(
        recovery, [](void* closure) { (*static_cast<Work*>(closure))(); }, &work);
}

//     if (!CatchError([&] { value = DoExpression(text); }))
//         Show(KXErrMsg);
template <typename Work>
bool CatchError(Work work)
{
    return RunRecovering(Recovery::Catch, work);
}

// For the error routine: how an error raised now would come back, and the jump there.
Recovery PendingRecovery();
[[noreturn]] void Recover();

// For the restart points of the prompt: a long jump has left every running statement behind.
void AbandonStatements();

} // namespace fw
