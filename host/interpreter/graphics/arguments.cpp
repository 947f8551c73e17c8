/*
 * Reads the arguments of the drawing statements and guards the drawing itself. The scanners take
 * their text from the shared statement position and report trouble through the pending interpreter
 * error, so a caller can scan a whole list and test one result. Both the comma-first and the
 * leading form end in the same loop.
 */
#include "host/interpreter/graphics/arguments.h"

#include "common/text/split.h"
#include "host/interpreter/core/run/run_state.h"
#include "platform/clock.h"

namespace host {
namespace {

bool ScanList(std::span<int64_t* const> values, std::string_view usage)
{
    // The loop does not stop at an error. The test comes once, after the last value, so the values
    // count only when the result is true.
    for (int64_t* value : values) {
        if (!AcceptText(",") && !usage.empty())
            SetInterpreterError(usage);
        *value = EvalCoordinate();
    }
    return !ErrorPending();
}

} // namespace

bool RequireDisplay()
{
    return Require(g_DisplayState.Width > 0, kDisplayNotConfigured);
}

int64_t EvalCoordinate()
{
    return ToCoordinate(EvalNumber());
}

bool ScanCoordinates(std::initializer_list<int64_t*> values, std::string_view usage)
{
    return ScanList(values, usage);
}

bool ScanLeadingCoordinates(std::initializer_list<int64_t*> values, std::string_view usage)
{
    **values.begin() = EvalCoordinate();
    return ScanList(std::span(values).subspan(1), usage);
}

bool ScanOptionalCoordinates(std::initializer_list<int64_t*> values)
{
    for (int64_t* value : values) {
        if (AcceptOptionalArgument())
            *value = EvalCoordinate();
    }
    return !ErrorPending();
}

double FindArrayElementVar(const ArrayRef& array, int64_t index)
{
    return array.Shape().dims == 1 && index < array.Count() ? array.NumberAt(index) : 0;
}

bool KeepDrawing()
{
    constexpr int64_t kTurnMs = 50;
    static int64_t last_turn = 0;
    // The clock is read again after the wait, so time spent waiting is not counted towards the
    // next 50 ms.
    if (platform::ElapsedMilliseconds() - last_turn >= kTurnMs) {
        WaitInsideStatement(0);
        last_turn = platform::ElapsedMilliseconds();
    }
    return !ErrorPending();
}

int64_t EvalBufferNumber()
{
    AcceptText("#");
    return EvalCoordinate();
}

std::string ScanBufferName()
{
    if (PeekChar() == '"')
        return common::UpperCase(common::Trim(EvalUtf8String()));
    return AcceptText("2") ? "2" : ScanName();
}

} // namespace host
