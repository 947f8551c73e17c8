// Run-time errors. Nothing unwinds: a handler records a message and returns, and each caller returns in turn when
// it sees ErrorPending(). After the statement, ON ERROR swallows the error or the run ends with it.
#pragma once

#include "host/interpreter/core/memory_budget.h"
#include "host/interpreter/core/step_flags.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Whether one is pending is a byte of g_StepFlags.
struct InterpError {
    std::string message;
    int line_index = 0; // the record that was running
};

inline InterpError g_InterpError;

// The first error of a statement wins; later ones are dropped. The message is UTF-8.
void SetInterpreterError(std::string_view message);

inline bool ErrorPending()
{
    return g_StepFlags.error_pending;
}

inline void ClearInterpreterError()
{
    g_StepFlags.error_pending = false;
}

// Raises the message unless the condition holds. True when the statement can go on, that is, no error is pending:
//     if (!Require(count > 0, "Nothing to send")) return;
[[nodiscard]] inline bool Require(bool condition, std::string_view message)
{
    if (!condition)
        SetInterpreterError(message);
    return !ErrorPending();
}

// The same for a last step whose failure is only reported, or one that the statement's later checks see.
inline void RaiseUnless(bool condition, std::string_view message)
{
    if (!condition)
        SetInterpreterError(message);
}

inline constexpr std::string_view kOutOfBounds = "Number out of bounds";
inline constexpr std::string_view kNotEnoughMemory = "Not enough memory";
inline constexpr std::string_view kTooComplex = "Expression is too complex";

// Ample for 64 levels of FUNCTION, and well inside the usual 8 MiB of a main thread.
inline constexpr uintptr_t kStackBudgetBytes = uintptr_t{2} << 20;

// The shallowest frame from which interpreter code has checked its room: where its stack begins.
inline uintptr_t g_ShallowestCheckedFrame = 0;

// Call before recursing on the program's behalf. Raises an error well before the native stack runs out.
[[nodiscard, gnu::always_inline]] inline bool CheckStackRoom()
{
    char probe;
    const auto here = reinterpret_cast<uintptr_t>(&probe);
    if (here > g_ShallowestCheckedFrame) [[unlikely]]
        g_ShallowestCheckedFrame = here;
    return Require(g_ShallowestCheckedFrame - here < kStackBudgetBytes, kTooComplex);
}

// The most that one string or work buffer may take. The system would promise more, and kill the host when it is used.
inline constexpr size_t kMaxAllocationBytes = size_t{512} << 20;

// Raises "Not enough memory". False.
[[gnu::cold]] bool RefuseAllocation();

// Call before allocating a size that the program chose. Raises "Not enough memory" when it is too large, or when it
// takes the run past its memory budget.
[[nodiscard, gnu::always_inline]] inline bool CheckAllocation(int64_t count, size_t item_bytes)
{
    if (count > static_cast<int64_t>(kMaxAllocationBytes / item_bytes)) [[unlikely]]
        return RefuseAllocation();
    return ChargeRunMemory(static_cast<size_t>(std::max<int64_t>(count, 0)) * item_bytes) && !ErrorPending();
}


// What ON ERROR set, and what it last swallowed.
struct OnErrorState {
    bool ignore = false;
    int64_t skip_count = 0;     // statements still covered by ON ERROR SKIP
    int skip_depth = 0;         // statements inside deeper FUNCTION calls do not count
    bool skip_just_set = false; // nor does ON ERROR SKIP itself
    int error_number = 0;       // KX.ERRNO
    std::string error_message;  // KX.ERRMSG$
    int error_line = 0;         // KX.ERRLINE

    bool SwallowsErrors() const { return ignore || skip_count > 0; }

    // ON ERROR SKIP has statements to count, even without an error.
    bool Counts() const { return skip_count > 0 || skip_just_set; }
};

inline OnErrorState g_OnErrorState;

// For whatever changes the count: the statement loops read it from g_StepFlags.
inline void NoteOnErrorCounting()
{
    g_StepFlags.on_error_counts = g_OnErrorState.Counts();
}

// The step that follows each statement.
void ApplyOnErrorMode();

// Ends the run with the pending error, and shows it.
void ReportRunError();

// "Line 3", or "Library line 3" for -3.
std::string FormatLineLabel(int source_line);

void ShowLineErrorDialog(std::string_view kind, int source_line, std::string_view line_text, std::string_view message);

} // namespace host
