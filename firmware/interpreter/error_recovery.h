// Resuming after an error instead of returning to the prompt.
#pragma once

#include "firmware/interpreter/errors.h"

namespace fw {

// Runs `work`. An error that ON ERROR SKIP or IGNORE lets pass comes back here, with the SUB level and the depth of the
// statement loop as they were; the result is then false.
bool RunResumably(void (*work)(void*), void* closure);

template <typename Work>
bool RunResumably(Work work)
{
    return RunResumably([](void* closure) { (*static_cast<Work*>(closure))(); }, &work);
}

// The same whatever ON ERROR says. KXErrMsg tells what went wrong.
template <typename Work>
bool RunIgnoringErrors(Work work)
{
    const int mode = OptionErrorSkip;
    OptionErrorSkip = kOnErrorIgnore;
    const bool completed = RunResumably(work);
    OptionErrorSkip = mode;
    return completed;
}

// Whether an error raised now would come back to RunResumably.
bool ErrorWillResume();
[[noreturn]] void ResumeAfterError();

// For the restart points of the prompt: a long jump has left every running statement behind.
void AbandonStatements();

} // namespace fw
