// The G-code text form (STEPPER GC and GS) and the planning of the blocks it queues.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <optional>

#include "firmware/devices/steppers/machine.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/sim/sdk/time.h"

namespace fw {
namespace {

constexpr const char* kWords = "AFIJKPRXYZ";
constexpr int kX = 0, kY = 1, kZ = 2, kA = 3;

// Survives from one line to the next, until ResetGcodeModes(). Lex() and StepperGcodeArguments()
// write the modes, and ExecuteLine() keeps the motion and the feed.
struct Modal {
    // The last G0 to G3. Only StepperGcodeArguments() falls back on it; in the text form, axis
    // words without a code are a syntax error.
    int motion = 0;
    double feed = 0; // mm/s
    bool feed_set = false;
    bool relative = false;
    bool exact_stop = false;
};
Modal modal;

// `given` without a value is a bare letter, as in "G28 X". Lex() refuses that for F, I, J, K and
// R, so those values can be read without a test.
struct Word {
    bool given = false;
    std::optional<double> value;
};

// What one line asks for, apart from the modal words, which go straight into `modal`. With two
// codes of one kind in a text line, the last wins.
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
    // Works on a copy and moves `p` only when at least one digit was read, so ".5" and "5." count
    // but a lone "-" or "." fails with `p` where it was.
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

// Reads the whole line before anything runs. Modal words act as they are read, so in "G1 X5 G91"
// the move is already relative. The later code relies on StepperError() not returning.
Line Lex(const char* p, bool tokenised)
{
    // In a tokenised program the signs are interpreter tokens, not characters, so both forms are
    // tested for.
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
            // Codes are whole numbers: "G01" is 1, while "G92.1" is a syntax error.
            if (!number || *number != std::floor(*number))
                StepperError("Syntax");
            // Keeps the cast to int below in range, however many digits were typed.
            if (std::abs(*number) > 1000)
                StepperError(letter == 'M' ? "Unsupported M-code" : "Unsupported G-code");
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
        // ScanNumber() knows only the plain characters, so a token sign is taken off here and
        // applied afterwards.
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

// For dwells and the spindle. A full buffer is an error at once, with no wait, even when armed.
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
    // For a move of 30 in X and 40 in Y the length is 50; with 100 allowed on each axis, X permits
    // 100 * 50 / 30 = 167 and Y 125, so 125 is the limit.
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

// Work position less the G92 offset is the machine position. `planner` and the targets are in work
// coordinates, blocks in machine coordinates.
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
    // The length is the path in XYZ, and A follows along; only when XYZ stand still does A's own
    // travel count.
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
    const double xyz = std::hypot(delta[kX], delta[kY], delta[kZ]);
    // Below a micrometre, as in a move of A alone, the directions keep their defaults rather than
    // amplify rounding.
    if (xyz >= 0.001) {
        for (int n = kX; n <= kZ; ++n)
            block.start_dir[n] = block.end_dir[n] = delta[n] / xyz;
    }
    PlanAndQueue(block);
}

void CheckSoftLimits(const Line& line, const std::array<double, kStepperAxes>& target)
{
    static constexpr const char* kMessages[] = {"X position exceeds soft limits", "Y position exceeds soft limits",
                                                "Z position exceeds soft limits"};
    for (int n = kX; n <= kZ; ++n) {
        // Only axes named in the line are tested; for an arc, CheckArcSoftLimits() also tests each
        // configured one of X, Y and Z.
        if (!line[static_cast<char>(AxisWord(n))].given)
            continue;
        const StepperAxis& axis = stepper_system.axes[n];
        // Limits are held in steps from the machine's zero, so the target loses its G92 offset
        // first.
        const double steps = (target[n] - stepper_system.g92_offset[n]) * axis.steps_per_mm;
        if (steps < axis.soft_min_steps || steps > axis.soft_max_steps)
            StepperError(kMessages[n]);
    }
}

// The unit tangent of an arc at that angle: s is +1 anticlockwise, -1 clockwise; hz the rise of Z per radian.
std::array<double, 3> ArcTangent(double radius, double angle, double s, double hz)
{
    // The travel per radian, which scales the vector to length 1. With no rise, angle 0 and s = +1
    // the result is (0, 1, 0). A path without travel has no direction and gets zeros.
    const double norm = std::hypot(radius, hz);
    if (norm <= 1e-6)
        return {};
    return {-s * radius * std::sin(angle) / norm, s * radius * std::cos(angle) / norm, hz / norm};
}

// The chords that the arc settings cut an arc into: no longer than the tolerance, no wider than the angular step.
int ArcChords(double radius, double sweep)
{
    const double tolerance = std::max(stepper_arc_tolerance_mm, 0.001);
    const double angle_step = std::max(stepper_arc_max_angle_rad, 0.001);
    // Radius 10 mm over a quarter turn is 15.7 mm: a tolerance of 0.5 mm gives 31 chords, a step
    // of 0.1 rad gives 15, and the larger count, 31, is taken.
    return std::max(
        {4, static_cast<int>(radius * std::abs(sweep) / tolerance), static_cast<int>(std::abs(sweep) / angle_step)});
}

// A disarmed machine cannot run the buffer empty, so an arc is refused unless its segments, counted as the arc
// settings cut it, fit in the free blocks. The planner follows the exact arc in one block, but programs size their
// buffer and tolerance by this count, which is what the message asks them to change.
void CheckArcFitsDisarmed(double radius, double sweep)
{
    int segments = ArcChords(radius, sweep);
    // A cap below 4 counts as none, as ArcChords() never returns fewer than 4.
    if (stepper_arc_segment_cap >= 4)
        segments = std::min(segments, stepper_arc_segment_cap);
    const int free = std::max(gcode_buffer.space(), 0);
    if (stepper_armed || segments <= free)
        return;
    char message[160];
    std::snprintf(message, sizeof message,
                  "Arc needs %d segments; buffer has %d free (size %d). Not armed so it cannot block; increase buffer "
                  "or arc_tolerance",
                  segments, free, std::max(gcode_buffer.capacity - 1, 0));
    StepperError(message);
}

// The arc must stay inside the soft limits all the way round, not only at its end.
void CheckArcSoftLimits(double cx, double cy, double radius, double a0, double sweep, double z0, double z1)
{
    static constexpr const char* kMessages[] = {"Arc exceeds X soft limits", "Arc exceeds Y soft limits",
                                                "Arc exceeds Z soft limits"};
    const int points = ArcChords(radius, sweep);
    // Starts at 1 because point 0 is where the planner already stands; the last point is the end
    // of the arc.
    for (int i = 1; i <= points; ++i) {
        const double f = static_cast<double>(i) / points;
        const double point[3] = {cx + radius * std::cos(a0 + sweep * f), cy + radius * std::sin(a0 + sweep * f),
                                 z0 + (z1 - z0) * f};
        for (int n = kX; n <= kZ; ++n) {
            const StepperAxis& axis = stepper_system.axes[n];
            if (!axis.configured())
                continue;
            // Truncated to whole steps, so less than one step past a limit still passes.
            const double steps = std::trunc((point[n] - stepper_system.g92_offset[n]) * axis.steps_per_mm);
            if (steps < axis.soft_min_steps || steps > axis.soft_max_steps)
                StepperError(kMessages[n]);
        }
    }
}

// The lowest of the configured X and Y, and of Z when it moves, as the arc's speed and acceleration limits.
void ArcLimits(bool z_moves, double feed, double& speed, double& accel)
{
    speed = INFINITY;
    accel = INFINITY;
    // An arc can turn through directions in which X or Y carries all the speed, so the lowest
    // limit holds for the whole arc, without the scaling of PathLimit().
    for (int n = kX; n <= kZ; ++n) {
        const StepperAxis& axis = stepper_system.axes[n];
        if (!axis.configured() || (n == kZ && !z_moves))
            continue;
        speed = std::min(speed, static_cast<double>(axis.max_velocity));
        accel = std::min(accel, static_cast<double>(axis.max_accel));
    }
    // Still infinite when no axis counted; the feed then stands in, and 100 for the acceleration
    // below.
    if (!(speed > 0 && speed <= 1e8))
        speed = feed;
    if (!(accel > 0 && accel <= 1e8))
        accel = 100;
    accel = std::max(accel, 0.001);
}

// G2 and G3 in the XY plane, with Z and A moving along as a helix. The block follows the exact arc, so it needs no
// segments of its own in the buffer.
void plan_arc_move(const Line& line, const std::array<double, kStepperAxes>& target, bool clockwise)
{
    const double x0 = planner[kX], y0 = planner[kY];
    const double x1 = target[kX], y1 = target[kY];
    double cx, cy;
    if (line['R'].given) {
        const double r = *line['R'].value;
        const double dx = x1 - x0, dy = y1 - y0;
        const double chord = std::hypot(dx, dy);
        if (2 * std::abs(r) + 0.0001 < chord)
            StepperError("Arc radius too small for move");
        if (chord < 0.001)
            StepperError("Arc start/end too close");
        // The distance from the chord's midpoint to the centre. From (0, 0) to (10, 0) with R10 it
        // is 8.66, and G2 puts the centre at (5, -8.66). For an exact half circle rounding can
        // make the difference negative, hence the floor at 0.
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
    // The raw difference can be a whole turn off: from 170 to -170 degrees it is -340, which G3
    // corrects to +20 and G2 keeps. An end on top of the start means a full turn.
    double sweep = a1 - a0;
    const bool closed = std::abs(x1 - x0) < 0.001 && std::abs(y1 - y0) < 0.001;
    if (closed)
        sweep = clockwise ? -2 * std::numbers::pi : 2 * std::numbers::pi;
    else if (clockwise && sweep >= 0)
        sweep -= 2 * std::numbers::pi;
    else if (!clockwise && sweep <= 0)
        sweep += 2 * std::numbers::pi;
    const double dz = target[kZ] - planner[kZ];
    CheckArcFitsDisarmed(radius, sweep);
    CheckArcSoftLimits(cx, cy, radius, a0, sweep, planner[kZ], target[kZ]);

    Block block;
    block.kind = clockwise ? BlockKind::ArcClockwise : BlockKind::ArcAnticlockwise;
    // Shifting the origin moves the centre but not the radius or the angles.
    block.centre_x = cx - stepper_system.g92_offset[kX];
    block.centre_y = cy - stepper_system.g92_offset[kY];
    block.radius = radius;
    block.start_angle = a0;
    block.sweep = sweep;
    // A helix unrolls into a right triangle with the arc and the rise as its sides.
    block.length = std::hypot(radius * sweep, dz);
    if (block.length == 0)
        StepperError("Arc planning failed - buffer full or exceeds soft limits");
    // The centripetal acceleration at the arc's speed leaves the rest of the axes' acceleration along the path.
    double axis_speed = 0, accel = 0;
    ArcLimits(std::abs(dz) > 0.001, modal.feed, axis_speed, accel);
    const double r = std::max(radius, 0.001);
    // The factor 0.7 limits the centripetal share to 0.49 of the acceleration, which leaves at
    // least 87 % for speeding up and braking. With 100 mm/s² and a radius of 1 mm the speed is at
    // most 7 mm/s, the centripetal part 49 and the tangential part 87.
    const double speed = std::min({modal.feed, 0.7 * std::sqrt(accel * r), axis_speed});
    const double centripetal = speed * speed / r;
    const double tangential = accel * accel - centripetal * centripetal > 0
                                  ? std::sqrt(accel * accel - centripetal * centripetal)
                                  : 0.1 * accel;
    const double s = clockwise ? -1 : 1;
    // Per radian regardless of direction, as `s` carries the sign of the turn. The sweep cannot be
    // 0 here: the correction above has made that a full turn.
    const double hz = dz / std::abs(sweep);
    block.start_dir = ArcTangent(radius, a0, s, hz);
    block.end_dir = ArcTangent(radius, a0 + sweep, s, hz);
    block.start = ToMachine(planner);
    block.end = ToMachine(target);
    block.feed = speed;
    block.accel = std::max(tangential, 0.001);
    // Tested before the wait, which would never find room in a buffer without blocks.
    if (gcode_buffer.capacity == 0)
        StepperError("G-code buffer not initialized");
    // Straight moves never wait for room, but an armed machine makes room for an arc as it runs.
    while (gcode_buffer.space() <= 0) {
        if (!stepper_armed)
            StepperError("Arc buffer full");
        // Lets the user break off a wait that may last as long as the machine needs to finish a
        // block.
        CheckAbort();
        tight_loop_contents();
    }
    PlanAndQueue(block, "Failed to queue arc block");
}

uint32_t stepper_dwell_ms_to_ticks(double milliseconds)
{
    if (milliseconds <= 0)
        return 0;
    // A tick is 10 µs, and a part of one counts as whole: 0.015 ms is 1.5 ticks and becomes 2.
    // Anything beyond about 11.9 hours is held at the largest 32-bit value, as the cast would be
    // undefined.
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

// Moves and G92 both reckon from `planner`, which means nothing until the position has been set or
// homed.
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

// The end of a line, whichever form gave it: at most one block, a homing, or an offset.
void ExecuteLine(const Line& line)
{
    if (line.m_code >= 0) {
        // Modal words may share the line, as they have already been applied and leave no trace in
        // `line`.
        if (line.code >= 0 || AnyParameter(line))
            StepperError("M-code must be alone");
        if (stepper_system.spindle_pin == kNoGpio)
            StepperError("Spindle pin not configured (use STEPPER SPINDLE)");
        Block block;
        block.kind = line.m_code == 3 ? BlockKind::SpindleOn : BlockKind::SpindleOff;
        Queue(block);
        return;
    }
    if (line.code < 0) {
        if (AnyParameter(line))
            StepperError("Syntax");
        return; // modal words only: the mode has changed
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
        block.dwell_ticks = stepper_dwell_ms_to_ticks(*line['P'].value);
        Queue(block);
        return;
    }
    if (line['P'].given)
        StepperError("P only valid with G4");
    if (line.code == 28) {
        // An axis word without a value, or with one other than 0, chooses that axis.
        bool chosen[3] = {};
        bool any = false;
        for (int n = kX; n <= kZ; ++n) {
            const Word& word = line[static_cast<char>(AxisWord(n))];
            // "G28 X Y0" homes X alone. A plain "G28" chooses none, and `any` tells the homing
            // command so.
            chosen[n] = word.given && (!word.value || *word.value != 0);
            any = any || chosen[n];
        }
        cmd_stepper_home_axes(chosen, any);
        return;
    }
    if (line.code == 92) {
        RequireKnownPosition();
        // A first pass over all the words, so that an error in a later one leaves every offset
        // unchanged.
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
            // With the planner at 10 and no offset, G92 X0 stores -10; a later target of 5 is then
            // 5 + 10 = 15 on the machine. Setting `planner` as well keeps the machine position the
            // same across the change.
            stepper_system.g92_offset[n] = static_cast<float>(*word.value - machine);
            planner[n] = *word.value;
        }
        return;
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
        // A zero or negative F also forgets the earlier feed, so G1 to G3 are refused until a
        // valid one arrives.
        if (!(*line['F'].value > 0)) {
            modal.feed_set = false;
            StepperError("Feedrate not set");
        }
        modal.feed_set = true;
        // From mm per minute: F600 is 10 mm/s. G0 stores it as well, for later moves.
        modal.feed = *line['F'].value / 60;
    }
    CheckSoftLimits(line, target);
    if (line.code != 0 && !modal.feed_set)
        StepperError("Feedrate not set");
    if (line.code == 2 || line.code == 3) {
        if (!line['R'].given && line['I'].value.value_or(0) == 0 && line['J'].value.value_or(0) == 0)
            StepperError("Arc requires I,J or R parameter");
        plan_arc_move(line, target, line.code == 2);
    } else {
        Block block;
        block.kind = line.code == 0 ? BlockKind::Rapid : BlockKind::Line;
        QueueMove(block, target, modal.feed);
    }
    // Comes last: each error above leaves `planner` at the end of the moves already queued.
    planner = target;
}

} // namespace

bool stepper_parse_gcode_command(const char* text, int /*length*/, bool tokenised)
{
    if (!stepper_initialized)
        StepperError("Stepper not initialized");
    ExecuteLine(Lex(text, tokenised));
    return true;
}

// STEPPER GCODE code, word, value, word, value, ...: the same lines, built from BASIC values.
void StepperGcodeArguments(const unsigned char* text)
{
    if (!stepper_initialized)
        StepperError("Stepper not initialized");
    const Arguments args(text, 1, 18);
    Line line;
    int code = -1;
    char letter = 0;
    static constexpr const char* kKeywords[] = {"G0",  "G00", "G1",  "G01", "G2",  "G02", "G3",  "G03", "G4",  "G04",
                                                "G28", "G90", "G91", "G61", "G64", "M3",  "M03", "M5",  "M05", "G92"};
    for (const char* keyword : kKeywords) {
        if (args.Is(0, keyword)) {
            letter = keyword[0];
            code = std::atoi(keyword + 1);
            break;
        }
    }
    if (letter == 0) {
        const std::string_view written = args.String(0);
        size_t at = written.find_first_not_of(' ');
        const char first = at == std::string_view::npos ? 0 : static_cast<char>(std::toupper(written[at]));
        if (first == 'G' || first == 'M') {
            letter = first;
            // The number after the letter, as far as it reads; one too large for any code is none.
            std::string_view digits = written.substr(at + 1);
            digits.remove_prefix(std::min(digits.find_first_not_of(' '), digits.size()));
            if (!digits.empty() && digits.front() == '+')
                digits.remove_prefix(1);
            // A bare "G" counts as G0, while -1 stands for a number that no branch below accepts.
            if (std::from_chars(digits.data(), digits.data() + digits.size(), code).ec != std::errc())
                code = digits.empty() || digits.front() == '-' ? 0 : -1;
        } else {
            // Without G or M the last motion is repeated, G0 after a reset.
            letter = 'G';
            code = modal.motion;
        }
    }
    if (letter == 'M') {
        if (code != 3 && code != 5)
            StepperError("Unsupported M-code");
        if (stepper_system.spindle_pin == kNoGpio)
            StepperError("Spindle pin not configured (use STEPPER SPINDLE)");
        line.m_code = code;
        return ExecuteLine(line);
    }
    switch (code) {
    case 61:
    // Modal codes end here; any words after them are not read.
    case 64: modal.exact_stop = code == 61; return;
    case 90:
    case 91: modal.relative = code == 91; return;
    case 0:
    case 1:
    case 2:
    case 3: RequireKnownPosition(); [[fallthrough]];
    case 4:
    case 28:
    case 92: line.code = code; break;
    default: StepperError("Unsupported G-code");
    }
    if (code == 92)
        RequireKnownPosition();

    bool pairs = false;
    for (int n = 1; n + 1 < args.size(); n += 2) {
        // The word is a letter as written, not an expression.
        const auto* word = reinterpret_cast<const char*>(args[n]);
        // Exactly one letter; 0 for anything else. strchr() finds 0 at the end of its string, so
        // that case gets past the G92 test and needs the explicit one after it.
        const char name = word[0] != 0 && word[1] == 0 ? static_cast<char>(std::toupper(word[0])) : 0;
        if (code == 92 && std::strchr("XYZA", name) == nullptr)
            StepperError("G92 unknown parameter");
        if (name == 0 || std::strchr(kWords, name) == nullptr)
            StepperError("Unknown parameter");
        if (name == 'P' && code != 4)
            StepperError("P only valid with G4");
        if (name != 'P' && code == 4)
            StepperError("G4 only supports P");
        const double value = args.Number(n + 1);
        if (name == 'P' && value < 0)
            StepperError("G4 P must be >= 0");
        line.words[name - 'A'] = {true, value};
        pairs = true;
    }
    if (code == 28 && pairs) {
        bool any = false;
        // Stricter than the text form: words that are all 0 are refused, whereas a G28 with no
        // words at all passes on.
        for (const char axis : {'X', 'Y', 'Z'})
            any = any || (line[axis].given && *line[axis].value != 0);
        if (!any)
            StepperError("G28 requires at least one axis specified (X, Y, or Z with non-zero value)");
    }
    if (code <= 3)
        modal.motion = code;
    ExecuteLine(line);
}

void ResetGcodeModes()
{
    // Forgets the feed too, so the next G1 to G3 needs an F.
    modal = Modal{};
}

bool GcodeExactStop()
{
    return modal.exact_stop;
}

} // namespace fw
