// STEPPER on the host interpreter: configures the axes, feeds G-code lines into the motion queue, starts and stops
// the motion, and reports. The queue is played by the motion service; the lines are read by the G-code buffer.
#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/number_text.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/integers.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/syntax.h"
#include "host/interpreter/hardware/pins/pin_argument.h"
#include "host/interpreter/hardware/steppers/stepper_controller.h"

#include <cmath>
#include <optional>

namespace host {
namespace {

// Carries out the STEPPER statement and PEEK(STEPPER). StmtStepper reads the sub-command word,
// looks it up in kForms and runs the handler, which scans its own arguments and changes
// g_StepperController or the segment queue. INIT has to come first, AXIS assigns the pins, and
// queued moves wait until RUN lets the motion service play them. GC, GS and GCODE each produce one
// text line and share FeedGcodeLine, which waits for room or passes the line to QueueStepperMove.
constexpr std::string_view kAxisUsage =
    "Use STEPPER AXIS X | Y | Z | A, step_pin, dir_pin [, enable_pin] [, dir_invert] "
    "[, steps_per_unit] [, max_vel] [, max_accel] [, home_backoff]";
constexpr std::string_view kTuneUsage = "Use STEPPER TUNE X | Y | Z | A [, dir_invert] [, steps_per_unit] [, max_vel] "
                                        "[, max_accel] [, home_backoff]";
constexpr std::string_view kLimitsUsage = "Use STEPPER LIMITS X | Y | Z, min, max";
constexpr std::string_view kPositionUsage = "Use STEPPER POSITION HOME or STEPPER POSITION X | Y | Z | A, value";
constexpr std::string_view kPositionValueUsage = "Use STEPPER POSITION X | Y | Z | A, value";
constexpr std::string_view kGcodeCodeMessage = "STEPPER GCODE: the code is a word or a string (G1 or \"G1\")";
constexpr std::string_view kStepperUsage =
    "Use STEPPER INIT | AXIS | TUNE | LIMITS | GC | GS | GCODE | RUN | POSITION | STATUS | CLEAR | ESTOP | SPINDLE | "
    "CLOSE ...";
constexpr std::string_view kGcodeLetters = "XYZAFIJKRP";
constexpr int64_t kFullBufferRetryMs = 5;
constexpr double kMostStepsASecond = 50000;

StepperController& Sc()
{
    return g_StepperController;
}

// 0..3 for a name of one letter among X, Y, Z and A; -1 after raising the usage.
int ScanAxisLetter(std::string_view usage)
{
    const std::string name = ScanName();
    // The length test comes first, since a name such as XY would otherwise pass on its first
    // letter.
    const size_t axis = name.size() == 1 ? kStepperAxisLetters.find(name[0]) : std::string_view::npos;
    if (axis == std::string_view::npos) {
        SetInterpreterError(usage);
        return -1;
    }
    return static_cast<int>(axis);
}

// ", pin": the GPIO, or -1 when the comma or the pin is missing.
int ScanStepperPinArg()
{
    if (ErrorPending() || !AcceptText(","))
        return -1;
    // An empty argument uses up its own comma but not the next one, so the arguments after it keep
    // their places.
    if (PeekChar() == ',' || AtStatementEnd())
        return -1;
    return ParsePinArgument();
}

// ", value": false when the comma is missing or the argument is empty.
bool ScanOptionalNumberArg(double& out)
{
    // Lets the caller keep a setting whose argument is left out. In AXIS X, 2, 3,, 1 the enable
    // pin is empty, the scan stops before the next comma, and 1 is read as dir_invert. The value
    // in out counts only when the result is true.
    if (ErrorPending() || !AcceptText(","))
        return false;
    if (PeekChar() == ',' || AtStatementEnd())
        return false;
    out = EvalPinOrNumber();
    return !ErrorPending();
}

void WarnIfTooFast(int axis)
{
    const StepperAxisState& a = Sc().axes[axis];
    // Velocity is per minute, so the defaults give 3000 / 60 * 80 = 4000 steps/s. At 80 steps per
    // unit the limit is 3,000,000 / 80 = 37,500 units per minute. This only logs; the setting
    // stays. The division cannot meet a zero, because zero steps per unit never passes the test.
    if (a.max_velocity / 60 * a.steps_per_unit > kMostStepsASecond) {
        AddSimulationLogLine("STEPPER AXIS " + std::string(1, kStepperAxisLetters[axis]) +
                             ": over 50000 steps/s; the most is " + WithDecimals(3'000'000 / a.steps_per_unit, 0) +
                             " per minute");
    }
}

// The speed and acceleration that AXIS and TUNE share.
void ScanSpeedLimits(int axis)
{
    StepperAxisState& a = Sc().axes[axis];
    double value = 0;
    if (ScanOptionalNumberArg(value))
        a.max_velocity = value;
    if (ScanOptionalNumberArg(value))
        a.max_accel = value;
    ScanOptionalNumberArg(value); // the homing back-off: nothing homes here
}

void ReleaseAxisPin(int& pin)
{
    // Pins are stored as GP + 1, so 0 means there is nothing to release and a second call does
    // nothing.
    if (pin > 0) {
        g_PinState[pin - 1].mode = PinMode::Off;
        g_PinState[pin - 1].level = false;
    }
    pin = 0;
}

void SyncStepCounts()
{
    // DriveStepperPins acts on the difference between step_count and the position. Matching the
    // two after the position is redefined keeps the pins from stepping for a move that never took
    // place.
    for (StepperAxisState& axis : Sc().axes)
        axis.step_count = RoundHalfAway(axis.position * axis.steps_per_unit);
}

// ---- Sub-commands

void StepperInit()
{
    double ignored = 0;
    // The first argument is evaluated and dropped; only the second, the buffer size, is used.
    if (!AtStatementEnd() && PeekChar() != ',')
        EvalNumber();
    int64_t buffer = kUsualStepperBuffer;
    if (AcceptText(",") && PeekChar() != ',' && !AtStatementEnd()) {
        buffer = EvalInteger();
        if (ErrorPending() || !Require(buffer >= 1 && buffer <= 1024, "STEPPER INIT: the buffer is 1 to 1024 moves"))
            return;
    }
    ScanOptionalNumberArg(ignored);
    ScanOptionalNumberArg(ignored);
    if (!ExpectStatementEnd())
        return;
    // Reached only once the whole statement has been read, so a refused INIT leaves the old setup
    // in place. The fresh controller has no axis pins and stands at zero, so AXIS must follow. The
    // queue lives outside the controller and is emptied separately.
    Sc() = StepperController{};
    g_StepperSegments.clear();
    Sc().initialised = true;
    Sc().buffer_size = static_cast<int>(buffer);
    AddSimulationLogLine("STEPPER INIT: buffer " + std::to_string(buffer) + " moves");
}

void StepperAxis()
{
    const int axis = ScanAxisLetter(kAxisUsage);
    if (axis < 0)
        return;
    // Both pins are required. A missing one comes back as -1 and fails the check below, which also
    // refuses one pin for both roles.
    const int step = ScanStepperPinArg();
    const int dir = ScanStepperPinArg();
    if (ErrorPending() || !Require(step >= 0 && dir >= 0, kAxisUsage) ||
        !Require(step != dir, "Axis dir pin conflicts with step pin"))
        return;
    StepperAxisState& a = Sc().axes[axis];
    double value = 0;
    ScanOptionalNumberArg(value); // the enable pin: the simulated drivers are always on
    if (ScanOptionalNumberArg(value))
        a.dir_invert = value != 0;
    if (ScanOptionalNumberArg(value))
        a.steps_per_unit = value;
    ScanSpeedLimits(axis);
    if (!ExpectStatementEnd())
        return;
    // The pins are taken over only after the whole statement has been accepted.
    a.step_pin = step + 1;
    a.dir_pin = dir + 1;
    // The scale may just have changed: at position 10, going from 80 to 100 steps per unit moves
    // the count from 800 to 1000, and without this line the next pass would put that out as
    // motion.
    a.step_count = RoundHalfAway(a.position * a.steps_per_unit);
    for (const int gp : {step, dir}) {
        MakePinOutput(gp);
        g_PinState[gp].level = false;
    }
    UpdatePinDisplay();
    WarnIfTooFast(axis);
}

void StepperTune()
{
    // A move in progress or in the queue was planned with the old settings, so both must be
    // finished first.
    if (!Require(!IsStepperBusy(), "STEPPER TUNE: only when nothing is moving and the buffer is empty"))
        return;
    const int axis = ScanAxisLetter(kTuneUsage);
    if (axis < 0)
        return;
    StepperAxisState& a = Sc().axes[axis];
    double value = 0;
    ScanOptionalNumberArg(value); // the direction is AXIS's to set
    if (ScanOptionalNumberArg(value)) {
        // The pins stay where they are: the same steps now stand for another position.
        a.steps_per_unit = value;
        a.step_count = RoundHalfAway(a.position * a.steps_per_unit);
        // Clears the flag that PEEK(STEPPER STATUS) reports as 128; STEPPER POSITION sets it
        // again.
        Sc().homed = false;
    }
    ScanSpeedLimits(axis);
    if (ExpectStatementEnd())
        WarnIfTooFast(axis);
}

void StepperLimits()
{
    const int axis = ScanAxisLetter(kLimitsUsage);
    // Index 3 is the A axis.
    if (axis < 0 || !Require(axis != 3, "STEPPER LIMITS: the A axis has none") || !ExpectCommaOrError(kLimitsUsage))
        return;
    const double low = EvalNumber();
    if (!ExpectCommaOrError(kLimitsUsage))
        return;
    const double high = EvalNumber();
    if (!ExpectStatementEnd())
        return;
    StepperAxisState& a = Sc().axes[axis];
    a.limit_min = low;
    a.limit_max = high;
    // Equal bounds are accepted.
    if (Require(high >= low, "STEPPER LIMITS: max is below min"))
        a.limits_enabled = true;
}

void StepperClose()
{
    if (!ExpectStatementEnd())
        return;
    // From here on StmtStepper refuses every sub-command but INIT. The pins are switched off after
    // the motion has been stopped.
    Sc().initialised = false;
    Sc().run = false;
    ClearStepperQueue();
    for (StepperAxisState& axis : Sc().axes) {
        ReleaseAxisPin(axis.step_pin);
        ReleaseAxisPin(axis.dir_pin);
    }
    UpdatePinDisplay();
}

void StepperRun()
{
    // An argument is evaluated and ignored, with or without a comma before it.
    AcceptText(",");
    if (!AtStatementEnd())
        EvalNumber();
    if (!ExpectStatementEnd())
        return;
    // Nothing moves here: the next pass of the motion service sees run and takes the first
    // segment. RUN also lifts the ESTOP state.
    Sc().run = true;
    Sc().estop = false;
    AddSimulationLogLine("STEPPER RUN: " + std::to_string(g_StepperSegments.size()) + " move(s) waiting");
}

void StepperClear()
{
    // A queue that is waiting for RUN may be cleared; only a running one is refused.
    if (!ExpectStatementEnd() || !Require(!(IsStepperBusy() && Sc().run), "STEPPER CLEAR: only when nothing is moving"))
        return;
    ClearStepperQueue();
    // The dropped moves had already advanced planned. Setting it back makes the next line start
    // from where the axes really are.
    for (StepperAxisState& axis : Sc().axes)
        axis.planned = axis.position;
}

void StepperPosition()
{
    if (!Require(!(IsStepperBusy() && Sc().run), "STEPPER POSITION: only when nothing is moving"))
        return;
    const std::string name = ScanName();
    if (name == "HOME") {
        if (!ExpectStatementEnd())
            return;
        // Position and planned change together, so the next move is worked out from the new
        // origin. No axis travels: HOME declares the present place to be zero.
        for (StepperAxisState& axis : Sc().axes)
            axis.position = axis.planned = 0;
    } else {
        const size_t axis = name.size() == 1 ? kStepperAxisLetters.find(name[0]) : std::string_view::npos;
        if (!Require(axis != std::string_view::npos, kPositionUsage) || !ExpectCommaOrError(kPositionValueUsage))
            return;
        const double value = EvalNumber();
        if (!ExpectStatementEnd())
            return;
        Sc().axes[axis].position = Sc().axes[axis].planned = value;
    }
    Sc().homed = true;
    SyncStepCounts();
}

void StepperStatus()
{
    if (!ExpectStatementEnd())
        return;
    // Text still pending goes out first, so the report appears after it.
    FlushPendingConsoleText();
    const auto& a = Sc().axes;
    std::string line = "STEPPER: X=" + WithDecimals(a[0].position, 3) + " Y=" + WithDecimals(a[1].position, 3) +
                       " Z=" + WithDecimals(a[2].position, 3) + " A=" + WithDecimals(a[3].position, 3);
    line += IsStepperBusy() ? "  moving" : "  idle";
    if (!Sc().run)
        line += " (not RUN)";
    // Counts waiting segments only; the one being played has already left the queue.
    line += "  buffer " + std::to_string(g_StepperSegments.size()) + "/" + std::to_string(Sc().buffer_size) +
            "  spindle " + WithDecimals(Sc().spindle, 0) + "  feed " + WithDecimals(Sc().feed, 1) + "  moves " +
            std::to_string(Sc().moves_done);
    PrintToChannel(0, line);
}

void StepperEstop()
{
    if (!ExpectStatementEnd())
        return;
    Sc().spindle = 0;
    // An interrupted move stops at the position of the last service pass, and planned is set to
    // that below. Queued moves are lost, and RUN is needed before anything moves again.
    ClearStepperQueue();
    Sc().estop = true;
    Sc().run = false;
    for (StepperAxisState& axis : Sc().axes)
        axis.planned = axis.position;
    AddSimulationLogLine("STEPPER ESTOP: stopped, buffer cleared");
}

void StepperSpindle()
{
    const std::string word = ScanName();
    // ON leaves a spindle value that is already set unchanged and uses 1 only when it is zero.
    // Other words change nothing and raise no error.
    if (word == "ON" && Sc().spindle == 0)
        Sc().spindle = 1;
    else if (word == "OFF")
        Sc().spindle = 0;
    SkipRestOfStatement();
}

// ---- Feeding the queue

// The argument as written, or the string it gives; nothing after an error.
std::optional<std::string> EvalGcodeParameter(std::u16string_view text)
{
    const std::string written = common::UpperCase(common::ToUtf8(text));
    // A single parameter letter is taken as written, before the expression is evaluated, so a
    // variable named X does not replace the letter X.
    if (written.size() == 1 && kGcodeLetters.find(written[0]) != std::string_view::npos)
        return written;
    const ScannerGuard guard(text);
    const InterpValue value = EvalExpression();
    const bool usable = !ErrorPending() && value.IsString();
    // The error is dropped and the empty string fails the length test in BuildGcodeLine, which
    // then raises its own message naming the parameter.
    ClearInterpreterError();
    if (!usable)
        return std::string();
    return common::UpperCase(common::Trim(common::ToUtf8(value.text)));
}

// Letter and digits only: G1 and M3 pass, G alone or G1.5 does not and is evaluated as an
// expression instead.
bool IsCodeWord(std::string_view word)
{
    return word.size() >= 2 && (word[0] == 'G' || word[0] == 'M') &&
           std::ranges::all_of(word.substr(1), [](char c) { return common::IsDigit(c); });
}

std::optional<std::string> BuildGcodeLine()
{
    const std::vector<std::u16string> args = SplitTopLevelArgs(GetRestOfStatement());
    std::string code = common::UpperCase(common::ToUtf8(args[0]));
    if (!IsCodeWord(code)) {
        const ScannerGuard guard(args[0]);
        const InterpValue value = EvalExpression();
        if (ErrorPending())
            return {};
        if (!value.IsString()) {
            SetInterpreterError(kGcodeCodeMessage);
            return {};
        }
        code = common::UpperCase(common::Trim(common::ToUtf8(value.text)));
        // A lone string with a space, such as "G1 X10", is a whole line and belongs to GS.
        if (code.find(' ') != std::string::npos && args.size() == 1) {
            SetInterpreterError("STEPPER GCODE takes code, X, x, Y, y ... (on the Zedu this whole line would move "
                                "nothing): use STEPPER GS \"" +
                                code + "\"");
            return {};
        }
        if (code.empty() || (code[0] != 'G' && code[0] != 'M')) {
            SetInterpreterError(kGcodeCodeMessage);
            return {};
        }
    }
    std::string line = code;
    // The arguments after the code come in pairs of letter and value. G1, X, 10, F, 300 yields the
    // code, then X with 10, then F with 300, each pair after a space. A last letter without a
    // value gets 0.
    for (size_t n = 1; n < args.size(); n += 2) {
        const std::optional<std::string> parameter = EvalGcodeParameter(args[n]);
        if (!parameter || parameter->size() != 1 || kGcodeLetters.find((*parameter)[0]) == std::string_view::npos) {
            SetInterpreterError("STEPPER GCODE: unknown parameter " + parameter.value_or("") +
                                " (X Y Z A F I J K R P)");
            return {};
        }
        const double value = n + 1 < args.size() ? EvalNumberText(args[n + 1]) : 0;
        if (ErrorPending())
            return {};
        line += " " + *parameter + FormatNumber(value);
    }
    return line;
}

// A full queue makes a running program wait and try the line again; a command typed at the prompt is queued at once.
void FeedGcodeLine(const std::optional<std::string>& line)
{
    if (!line || ErrorPending())
        return;
    SkipRestOfStatement();
    // With a buffer of 32, the program waits while 32 segments are queued. The limit applies only
    // during a run, because at the prompt there is no program to hold back.
    if (std::ssize(g_StepperSegments) >= Sc().buffer_size && !g_AtCommandPrompt && IsRunActive())
        return RepeatStatementAfter(kFullBufferRetryMs);
    // The result is not needed: a refused line has already raised the interpreter error.
    QueueStepperMove(*line);
}

void StepperGc()
{
    // The rest of the statement is the G-code itself and is not evaluated, unlike the string
    // expression GS takes.
    FeedGcodeLine(common::ToUtf8(GetRestOfStatement()));
}

void StepperGs()
{
    const InterpValue value = EvalExpression();
    if (ErrorPending())
        return;
    if (!value.IsString())
        return SetInterpreterError("STEPPER GS: a string (a whole G-code line)");
    // Anything left after the string is refused before the line can reach the queue.
    if (ExpectStatementEnd())
        FeedGcodeLine(common::ToUtf8(value.text));
}

void StepperGcode()
{
    FeedGcodeLine(BuildGcodeLine());
}

struct StepperForm {
    std::string_view name;
    void (*run)();
};

// The words must match exactly. The last four are accepted with any arguments and have no effect.
constexpr StepperForm kForms[] = {
    {"INIT", StepperInit},
    {"AXIS", StepperAxis},
    {"TUNE", StepperTune},
    {"LIMITS", StepperLimits},
    {"CLOSE", StepperClose},
    {"RUN", StepperRun},
    {"CLEAR", StepperClear},
    {"GC", StepperGc},
    {"GS", StepperGs},
    {"GCODE", StepperGcode},
    {"POSITION", StepperPosition},
    {"STATUS", StepperStatus},
    {"ESTOP", StepperEstop},
    {"SPINDLE", StepperSpindle},
    {"HWLIMITS", SkipRestOfStatement},
    {"SCURVE", SkipRestOfStatement},
    {"JERK", SkipRestOfStatement},
    {"BUFFER", SkipRestOfStatement},
};

} // namespace

void StmtStepper()
{
    const std::string word = ScanName();
    const auto form = std::ranges::find(kForms, word, &StepperForm::name);
    if (form == std::end(kForms))
        return SetInterpreterError(kStepperUsage);
    // INIT is the one form allowed before initialisation, since it is what sets the flag.
    if (word != "INIT" && !Require(Sc().initialised, "STEPPER INIT has not been run"))
        return;
    form->run();
}

double PeekStepper()
{
    const std::string item = ScanName();
    const size_t axis = item.size() == 1 ? kStepperAxisLetters.find(item[0]) : std::string_view::npos;
    // Gives the position as of the last service pass, not the end of the queued moves.
    if (axis != std::string_view::npos)
        return Sc().axes[axis].position;
    // -1 tells a program that INIT is still needed, apart from 0 for idle and 1 for busy.
    if (item == "ACTIVE")
        return !Sc().initialised ? -1 : IsStepperBusy() ? 1 : 0;
    // The two flags add up: stopped by ESTOP and homed reads 192.
    if (item == "STATUS")
        return (Sc().estop ? 64 : 0) + (Sc().homed ? 128 : 0);
    // Free places in the buffer. The conversion to double keeps the subtraction signed, so a queue
    // longer than the buffer gives a negative number instead of wrapping round.
    if (item == "BUFFER")
        return Sc().buffer_size - static_cast<double>(g_StepperSegments.size());
    SetInterpreterError("Use PEEK(STEPPER X | Y | Z | A | ACTIVE | STATUS | BUFFER)");
    return 0;
}

} // namespace host
