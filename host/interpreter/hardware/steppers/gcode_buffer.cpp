// A G-code line of the host interpreter's STEPPER, turned into segments of the motion buffer. Arcs are simulated as
// straight moves to their end point.
#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/number_text.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/integers.h"
#include "host/interpreter/hardware/steppers/stepper_controller.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace host {
namespace {

// The decimal number of a word: sign, digits and point only, 0 when they make no number.
double WordValue(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

struct GcodeLine {
    std::optional<std::string> code; // "G1", "M3"
    std::array<std::optional<double>, kStepperAxisCount> axes;
    int64_t dwell = 0;
    bool modal_words = false; // G90 or G91
};

// Reads the words. G90 and G91 take effect where they stand, so "G90 G1 X5" both sets the mode and moves.
GcodeLine ReadWords(std::string_view line)
{
    StepperController& sc = g_StepperController;
    GcodeLine words;
    size_t i = 0;
    while (i < line.size()) {
        const char letter = line[i++];
        if (letter == ' ')
            continue;
        if (letter == '(') {
            const size_t close = line.find(')', i);
            i = close == std::string_view::npos ? line.size() : close + 1;
            continue;
        }
        const size_t start = i;
        while (i < line.size() && std::string_view("0123456789.-+").find(line[i]) != std::string_view::npos)
            ++i;
        const double value = WordValue(line.substr(start, i - start));
        switch (letter) {
        case 'G':
        case 'M': {
            // Whole codes only: "G01" is G1. A number too long for a code names none that is simulated.
            const std::string code =
                std::abs(value) < 1e9 ? letter + std::to_string(static_cast<int64_t>(value)) : std::string(1, letter);
            if (code == "G90" || code == "G91") {
                sc.relative = code == "G91";
                words.modal_words = true;
                break;
            }
            if (words.code && *words.code != "G0" && *words.code != "G1")
                return words;
            words.code = code;
            break;
        }
        case 'X':
        case 'Y':
        case 'Z':
        case 'A': words.axes[kStepperAxisLetters.find(letter)] = value; break;
        case 'F': sc.feed = value; break;
        case 'S': sc.spindle = value; break;
        case 'P': words.dwell = RoundHalfAway(value); break;
        default: break; // I, J, K, R, N and the like
        }
    }
    return words;
}

// Every axis is tested before any takes its new position, so a refused line changes none.
bool MoveTo(const GcodeLine& words, bool rapid)
{
    StepperController& sc = g_StepperController;
    std::array<double, kStepperAxisCount> target;
    for (int axis = 0; axis < kStepperAxisCount; ++axis) {
        const double planned = sc.axes[axis].planned;
        target[axis] = !words.axes[axis] ? planned : sc.relative ? planned + *words.axes[axis] : *words.axes[axis];
        if (words.axes[axis] && !CheckStepperSoftLimit(axis, target[axis]))
            return false;
    }
    for (int axis = 0; axis < kStepperAxisCount; ++axis)
        sc.axes[axis].planned = target[axis];
    AppendStepperSegment(SegmentKind::Move, rapid, 0);
    return true;
}

} // namespace

bool CheckStepperSoftLimit(int axis, double value)
{
    if (axis < 0 || axis > 2)
        return true;
    const StepperAxisState& a = g_StepperController.axes[axis];
    if (!a.limits_enabled || (value >= a.limit_min && value <= a.limit_max))
        return true;
    SetInterpreterError("STEPPER: " + std::string(1, kStepperAxisLetters[axis]) + WithDecimals(value, 3) +
                        " is outside the soft limits (" + WithDecimals(a.limit_min, 3) + " to " +
                        WithDecimals(a.limit_max, 3) + ")");
    return false;
}

bool IsStepperBusy()
{
    return g_StepperController.motion != MotionState::Idle || !g_StepperSegments.empty();
}

int QueueStepperMove(std::string_view text)
{
    StepperController& sc = g_StepperController;
    std::string line = common::UpperCase(common::Trim(text));
    if (const size_t semicolon = line.find(';'); semicolon != std::string::npos)
        line = std::string(common::TrimRight(std::string_view(line).substr(0, semicolon)));

    const GcodeLine words = ReadWords(line);
    const bool any_axis = std::ranges::any_of(words.axes, [](const auto& value) { return value.has_value(); });
    // A line of G90 or G91 alone only changes the mode.
    const std::string code = words.code ? *words.code : words.modal_words && !any_axis ? "" : "G1";

    if (code == "G0" || code == "G1" || code == "G2" || code == "G3") {
        if (!MoveTo(words, code == "G0"))
            return 1;
    } else if (code == "G4") {
        AppendStepperSegment(SegmentKind::Dwell, false, words.dwell);
    } else if (code == "G28") {
        for (StepperAxisState& axis : sc.axes)
            axis.planned = 0;
        AppendStepperSegment(SegmentKind::Move, true, 0);
        sc.homed = true;
    } else if (code == "G92") {
        // A new name for where the axis stands: the pins stay where they are.
        for (int n = 0; n < kStepperAxisCount; ++n) {
            if (!words.axes[n])
                continue;
            StepperAxisState& axis = sc.axes[n];
            axis.planned = axis.position = *words.axes[n];
            axis.step_count = RoundHalfAway(axis.position * axis.steps_per_unit);
        }
    } else if (code == "M3" || code == "M4") {
        if (sc.spindle == 0)
            sc.spindle = 1;
    } else if (code == "M5") {
        sc.spindle = 0;
    } else if (!code.empty() && code != "G20" && code != "G21" && code != "G17" && code != "M2" && code != "M30") {
        AddSimulationLogLine("STEPPER: " + code + " is not simulated");
    }

    if (!sc.run && g_StepperSegments.size() == 1)
        AddSimulationLogLine("STEPPER: moves wait in the buffer until STEPPER RUN");
    AddSimulationLogLine("STEPPER " + line + "  ->  buffered to X" + WithDecimals(sc.axes[0].planned, 3) + " Y" +
                         WithDecimals(sc.axes[1].planned, 3) + " Z" + WithDecimals(sc.axes[2].planned, 3));
    return 0;
}

} // namespace host
