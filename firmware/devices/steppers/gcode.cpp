// The G-code text form (STEPPER GC and GS) and the planning of the blocks it queues.
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#include "firmware/devices/steppers/machine.h"
#include "firmware/interpreter/keywords.h"

namespace fw {
namespace {

constexpr const char* kWords = "AFIJKPRXYZ";
constexpr int kX = 0, kY = 1, kZ = 2, kA = 3;

struct Modal {
    int motion = 0;
    double feed = 0; // mm/s
    bool feed_set = false;
    bool relative = false;
    bool exact_stop = false;
};
Modal modal;

struct Word {
    bool given = false;
    std::optional<double> value;
};

struct Line {
    std::array<Word, 26> words;
    int code = -1; // 0-4, 28 or 92
    int m_code = -1;

    const Word& operator[](char letter) const { return words[letter - 'A']; }
};

int AxisWord(int axis)
{
    return "XYZA"[axis];
}

// A decimal number: sign, digits and one point, nothing else (no hexadecimal, no exponent, no "inf").
std::optional<double> ScanNumber(const char*& p)
{
    const char* q = p;
    bool negative = false;
    if (*q == '+' || *q == '-')
        negative = *q++ == '-';
    double value = 0;
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(*q))) {
        value = value * 10 + (*q++ - '0');
        digits = true;
    }
    if (*q == '.') {
        ++q;
        for (double scale = 0.1; std::isdigit(static_cast<unsigned char>(*q)); scale /= 10) {
            value += (*q++ - '0') * scale;
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    p = q;
    return negative ? -value : value;
}

void SkipBlanks(const char*& p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
}

Line Lex(const char* p, bool tokenised)
{
    const char minus = static_cast<char>(GetTokenValue("-"));
    const char plus = static_cast<char>(GetTokenValue("+"));
    Line line;
    for (;;) {
        const char c = *p;
        if (c == 0 || c == '\r' || c == '\n' || c == '\'' || c == ';')
            return line;
        if (c == ' ' || c == '\t' || c == ',') {
            ++p;
            continue;
        }
        if (c == '(') {
            while (*p != 0 && *p != ')')
                ++p;
            if (*p == ')')
                ++p;
            continue;
        }
        const int letter = std::toupper(static_cast<unsigned char>(c));
        ++p;
        SkipBlanks(p);
        if (letter == 'G' || letter == 'M') {
            const std::optional<double> number = ScanNumber(p);
            if (!number || *number != std::floor(*number))
                StepperError("Syntax");
            const int code = static_cast<int>(*number);
            if (letter == 'M') {
                if (code != 3 && code != 5)
                    StepperError("Unsupported M-code");
                line.m_code = code;
            } else if (code == 61 || code == 64) {
                modal.exact_stop = code == 61;
            } else if (code == 90 || code == 91) {
                modal.relative = code == 91;
            } else if ((code >= 0 && code <= 4) || code == 28 || code == 92) {
                line.code = code;
            } else {
                StepperError("Unsupported G-code");
            }
            continue;
        }
        if (letter < 'A' || letter > 'Z' || std::strchr(kWords, letter) == nullptr)
            StepperError("Unknown parameter");
        Word& word = line.words[letter - 'A'];
        std::optional<double> value;
        if (tokenised && (*p == minus || *p == plus)) {
            const bool negative = *p++ == minus;
            SkipBlanks(p);
            value = ScanNumber(p);
            if (!value)
                StepperError("Syntax");
            if (negative)
                *value = -*value;
        } else if (*p == '+' || *p == '-' || *p == '.' || std::isdigit(static_cast<unsigned char>(*p))) {
            value = ScanNumber(p);
            if (!value)
                StepperError("Syntax");
        } else if (std::strchr("FIJKR", letter) != nullptr) {
            StepperError("Missing value");
        }
        word.given = true;
        word.value = value;
    }
}

void Queue(const Block& block)
{
    if (gcode_buffer.space() <= 0)
        StepperError("G-code buffer full");
    if (!gcode_buffer_add(block))
        StepperError("Failed to add to buffer");
}

// The lowest of the axes' limits on a path's speed or acceleration, scaled by how much of the path each axis takes.
double PathLimit(const std::array<double, kStepperAxes>& delta, double length, bool speed)
{
    double limit = INFINITY;
    for (int n = 0; n < kStepperAxes; ++n) {
        if (std::abs(delta[n]) < 1e-12)
            continue;
        const StepperAxis& axis = stepper_system.axes[n];
        const double axis_limit = speed ? axis.max_velocity : axis.max_accel;
        limit = std::min(limit, axis_limit * length / std::abs(delta[n]));
    }
    return std::isfinite(limit) ? limit : 1;
}

std::array<double, kStepperAxes> ToMachine(const std::array<double, kStepperAxes>& work)
{
    std::array<double, kStepperAxes> machine;
    for (int n = 0; n < kStepperAxes; ++n)
        machine[n] = work[n] - stepper_system.g92_offset[n];
    return machine;
}

void QueueMove(Block block, const std::array<double, kStepperAxes>& target, double feed)
{
    block.start = ToMachine(planner);
    block.end = ToMachine(target);
    std::array<double, kStepperAxes> delta;
    for (int n = 0; n < kStepperAxes; ++n)
        delta[n] = block.end[n] - block.start[n];
    if (block.length == 0) {
        block.length = std::hypot(delta[kX], delta[kY], delta[kZ]);
        if (block.length == 0)
            block.length = std::abs(delta[kA]);
    }
    if (block.length == 0)
        return; // nothing moves
    const double top = PathLimit(delta, block.length, true);
    block.feed = block.kind == BlockKind::Rapid ? top : std::min(feed, top);
    block.accel = PathLimit(delta, block.length, false);
    block.entry = block.exit = 0;
    Queue(block);
}

void CheckSoftLimits(const Line& line, const std::array<double, kStepperAxes>& target)
{
    static constexpr const char* kMessages[] = {"X position exceeds soft limits", "Y position exceeds soft limits",
                                                "Z position exceeds soft limits"};
    for (int n = kX; n <= kZ; ++n) {
        if (!line[static_cast<char>(AxisWord(n))].given)
            continue;
        const StepperAxis& axis = stepper_system.axes[n];
        const double steps = (target[n] - stepper_system.g92_offset[n]) * axis.steps_per_mm;
        if (steps < axis.soft_min_steps || steps > axis.soft_max_steps)
            StepperError(kMessages[n]);
    }
}

// G2 and G3 in the XY plane, with Z and A moving along as a helix.
void QueueArc(const Line& line, const std::array<double, kStepperAxes>& target, bool clockwise)
{
    const double x0 = planner[kX], y0 = planner[kY];
    const double x1 = target[kX], y1 = target[kY];
    double cx, cy;
    if (line['R'].given) {
        const double r = *line['R'].value;
        const double dx = x1 - x0, dy = y1 - y0;
        const double chord = std::hypot(dx, dy);
        if (chord == 0 || std::abs(r) < chord / 2 - 1e-9)
            StepperError("Arc planning failed - buffer full or exceeds soft limits");
        double h = std::sqrt(std::max(0.0, r * r - chord * chord / 4));
        // A positive R takes the short way round: the centre lies right of the chord for G2, left for G3.
        if ((r > 0) == clockwise)
            h = -h;
        cx = (x0 + x1) / 2 - h * dy / chord;
        cy = (y0 + y1) / 2 + h * dx / chord;
    } else {
        cx = x0 + line['I'].value.value_or(0);
        cy = y0 + line['J'].value.value_or(0);
    }
    const double radius = std::hypot(x0 - cx, y0 - cy);
    const double a0 = std::atan2(y0 - cy, x0 - cx);
    const double a1 = std::atan2(y1 - cy, x1 - cx);
    double sweep = a1 - a0;
    const bool closed = std::hypot(x1 - x0, y1 - y0) < 1e-9;
    if (clockwise) {
        if (sweep > 0 || (closed && sweep >= 0))
            sweep -= 2 * std::numbers::pi;
    } else if (sweep < 0 || (closed && sweep <= 0)) {
        sweep += 2 * std::numbers::pi;
    }

    Block block;
    block.kind = clockwise ? BlockKind::ArcClockwise : BlockKind::ArcAnticlockwise;
    block.centre_x = cx - stepper_system.g92_offset[kX];
    block.centre_y = cy - stepper_system.g92_offset[kY];
    block.radius = radius;
    block.start_angle = a0;
    block.sweep = sweep;
    block.length = std::hypot(radius * sweep, target[kZ] - planner[kZ]);
    const double cap = std::min(stepper_system.axes[kX].max_velocity, stepper_system.axes[kY].max_velocity);
    double feed = std::min(modal.feed, static_cast<double>(cap));
    if (block.length == 0)
        StepperError("Arc planning failed - buffer full or exceeds soft limits");
    // The centripetal acceleration at the feed must stay within the slower of X and Y.
    const double accel = std::min(stepper_system.axes[kX].max_accel, stepper_system.axes[kY].max_accel);
    if (radius > 0)
        feed = std::min(feed, std::sqrt(accel * radius));
    block.start = ToMachine(planner);
    block.end = ToMachine(target);
    block.feed = feed;
    block.accel = accel;
    if (gcode_buffer.space() <= 0)
        StepperError("Arc planning failed - buffer full or exceeds soft limits");
    Queue(block);
}

uint32_t DwellTicks(double milliseconds)
{
    if (milliseconds <= 0)
        return 0;
    const double ticks = milliseconds * 100 + 0.999999;
    return ticks >= 4'294'967'295.0 ? 4'294'967'295u : std::max(1u, static_cast<uint32_t>(ticks));
}

void CheckAxisConfigured(int n)
{
    static constexpr const char* kMessages[] = {"X axis not configured", "Y axis not configured",
                                                "Z axis not configured", "A axis not configured"};
    if (!stepper_system.axes[n].configured())
        StepperError(kMessages[n]);
}

void RequireKnownPosition()
{
    if (!stepper_system.position_known)
        StepperError("Machine position unknown - use STEPPER POSITION or G28 homing first");
}

bool AnyParameter(const Line& line)
{
    for (const char letter : std::string_view(kWords)) {
        if (line[letter].given)
            return true;
    }
    return false;
}

} // namespace

bool stepper_parse_gcode_command(const char* text, int /*length*/, bool tokenised)
{
    if (!stepper_initialized)
        StepperError("Stepper not initialized");
    const Line line = Lex(text, tokenised);

    if (line.m_code >= 0) {
        if (line.code >= 0 || AnyParameter(line))
            StepperError("M-code must be alone");
        if (stepper_system.spindle_pin == kNoGpio)
            StepperError("Spindle pin not configured (use STEPPER SPINDLE)");
        Block block;
        block.kind = line.m_code == 3 ? BlockKind::SpindleOn : BlockKind::SpindleOff;
        Queue(block);
        return true;
    }
    if (line.code < 0) {
        if (AnyParameter(line))
            StepperError("Syntax");
        return true; // modal words only: the mode has changed
    }
    if (line.code == 4) {
        for (const char letter : std::string_view(kWords)) {
            if (letter != 'P' && line[letter].given)
                StepperError("G4 only supports P");
        }
        if (!line['P'].value)
            StepperError("G4 requires P value");
        if (*line['P'].value < 0)
            StepperError("G4 P must be >= 0");
        Block block;
        block.kind = BlockKind::Dwell;
        block.dwell_ticks = DwellTicks(*line['P'].value);
        Queue(block);
        return true;
    }
    if (line['P'].given)
        StepperError("P only valid with G4");
    if (line.code == 28) {
        // An axis word without a value, or with one other than 0, chooses that axis.
        bool chosen[3] = {};
        bool any = false;
        for (int n = kX; n <= kZ; ++n) {
            const Word& word = line[static_cast<char>(AxisWord(n))];
            chosen[n] = word.given && (!word.value || *word.value != 0);
            any = any || chosen[n];
        }
        cmd_stepper_home_axes(chosen, any);
        return true;
    }
    if (line.code == 92) {
        RequireKnownPosition();
        for (int n = 0; n < kStepperAxes; ++n) {
            const Word& word = line[static_cast<char>(AxisWord(n))];
            if (!word.given)
                continue;
            if (!word.value)
                StepperError("G92 missing value");
            CheckAxisConfigured(n);
        }
        // The offset is taken against where the queued moves will leave the machine, not where it stands now.
        for (int n = 0; n < kStepperAxes; ++n) {
            const Word& word = line[static_cast<char>(AxisWord(n))];
            if (!word.given)
                continue;
            const double machine = planner[n] - stepper_system.g92_offset[n];
            stepper_system.g92_offset[n] = static_cast<float>(*word.value - machine);
            planner[n] = *word.value;
        }
        return true;
    }

    modal.motion = line.code;
    RequireKnownPosition();
    std::array<double, kStepperAxes> target = planner;
    for (int n = 0; n < kStepperAxes; ++n) {
        const Word& word = line[static_cast<char>(AxisWord(n))];
        if (!word.given)
            continue;
        if (!word.value)
            StepperError("Missing value");
        CheckAxisConfigured(n);
        target[n] = modal.relative ? planner[n] + *word.value : *word.value;
    }
    if (line['F'].given) {
        if (!(*line['F'].value > 0)) {
            modal.feed_set = false;
            StepperError("Feedrate not set");
        }
        modal.feed_set = true;
        modal.feed = *line['F'].value / 60;
    }
    CheckSoftLimits(line, target);
    if (line.code != 0 && !modal.feed_set)
        StepperError("Feedrate not set");
    if (line.code == 2 || line.code == 3) {
        if (!line['R'].given && line['I'].value.value_or(0) == 0 && line['J'].value.value_or(0) == 0)
            StepperError("Arc requires I,J or R parameter");
        QueueArc(line, target, line.code == 2);
    } else {
        Block block;
        block.kind = line.code == 0 ? BlockKind::Rapid : BlockKind::Line;
        QueueMove(block, target, modal.feed);
    }
    planner = target;
    return true;
}

void ResetGcodeModes()
{
    modal = Modal{};
}

} // namespace fw
