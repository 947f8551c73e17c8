/*
 * Runs the sky statements by turning a place and a time into sidereal time and Julian centuries,
 * then projecting an object's equatorial position onto the horizon. One statement stores place and
 * time in a shared state once every argument has passed, and another reads that state; the GPS
 * variant builds the same structure on the fly and leaves the stored one alone. Both then go
 * through one routine that picks the object, checks the argument count and writes the results into
 * the caller's variables. The slew statement needs no location, since its sidereal time is an
 * argument. Errors are raised through Require, and the code returns as soon as one is found.
 */
#include "host/interpreter/functions/astronomy_statements.h"

#include "common/astronomy/sky.h"
#include "common/astronomy/star_catalogue.h"
#include "host/devices/models/gps.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/syntax.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/functions/gps_function.h"
#include "platform/clock.h"

#include <optional>

namespace host {
namespace {

constexpr std::string_view kSyntaxError = "Syntax error";

// What the last good LOCATION recorded; it outlives a run.
struct LocationState {
    // False until the first LOCATION succeeds, which is what ASTRO tests before it reads the other
    // fields.
    bool valid = false;
    common::CivilTime time{};
    // Degrees, -90 to 90 here and -180 to 180 for the longitude; StmtLocation checks both before
    // it stores them.
    double latitude = 0;
    double longitude = 0;
};

LocationState g_LocationState;

// Changes only a to z, one character for one, so the result has the length of the input. RunAstro
// relies on that when it uses a length found in the upper-cased text to cut the original.
std::u16string Upper(std::u16string_view text)
{
    std::u16string upper(text);
    for (char16_t& c : upper)
        c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    return upper;
}

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::u16string FromAscii(std::string_view text)
{
    return {text.begin(), text.end()};
}

// The empty check comes first so that a missing argument, as in "a,,b", is a syntax error and
// never reaches the variable scanner. On failure the returned reference tests false, which callers
// use as their signal to stop.
VariableRef OutputVariable(const std::u16string& piece)
{
    if (!Require(!Trim(piece).empty(), kSyntaxError))
        return {};
    return ScanFloatVariable(piece);
}

void AssignFloatToVariable(const VariableRef& variable, double x)
{
    AssignVariable(variable, FloatValue(x));
}

std::u16string EvalStringText(std::u16string_view text)
{
    ScannerGuard guard(text);
    std::u16string value = EvalString();
    // Left-over text is looked for only when the evaluation raised nothing, so the first error is
    // the one that stands.
    if (!ErrorPending())
        ReportLeftoverText();
    return value;
}

int LeadingNumber(std::u16string_view field)
{
    int value = 0;
    for (char16_t c : field) {
        // Stopping above 100000 keeps the value within an int: the largest result is 100000 * 10 +
        // 9 = 1000009. A field with no leading digit gives 0.
        if (c < u'0' || c > u'9' || value > 100000)
            break;
        value = value * 10 + (c - u'0');
    }
    return value;
}

std::optional<common::CivilTime> ParseDateTime(std::u16string text)
{
    // All separators become blanks, so "15-03-2024 10:20:30" and "2024/03/15 10 20 30" both split
    // into six fields. The text is taken by value because it is changed here, and the fields are
    // views into that copy.
    for (char16_t& c : text)
        c = c == u'-' || c == u'/' || c == u':' ? u' ' : c;
    std::vector<std::u16string_view> fields;
    std::u16string_view rest = Trim(text);
    while (!rest.empty()) {
        const size_t space = rest.find(u' ');
        fields.push_back(rest.substr(0, space));
        rest = space == rest.npos ? std::u16string_view{} : Trim(rest.substr(space));
    }
    if (!Require(fields.size() == 6, kSyntaxError))
        return {};
    int f[6];
    for (int k = 0; k < 6; ++k)
        f[k] = LeadingNumber(fields[k]);
    // Day first is the normal order. With 2024-03-15 the first field is 2024, above 1000, so it
    // trades places with the 15 and the rest of the code sees day, month, year.
    if (f[0] > 1000)
        std::swap(f[0], f[2]);
    // This has to follow the swap, when f[2] is sure to hold the year: 24 becomes 2024, while 1995
    // stays.
    if (f[2] >= 0 && f[2] <= 99)
        f[2] += 2000;
    const common::CivilTime time{
        .year = f[2], .month = f[1], .day = f[0], .hour = f[3], .minute = f[4], .second = f[5]};
    if (!Require(time.day >= 1 && time.day <= 31 && time.month >= 1 && time.month <= 12 && time.year >= 1902 &&
                     time.year <= 2999,
                 "Invalid date") ||
        !Require(time.hour <= 23 && time.minute <= 59 && time.second <= 59, "Invalid time"))
        return {};
    return time;
}

// The index in this list is the body number given to BodyPosition, so the order matters: MOON is
// 0, VENUS 2 and SUN 8.
constexpr std::string_view kBodies[] = {"MOON",   "MERCURY", "VENUS",   "MARS", "JUPITER",
                                        "SATURN", "URANUS",  "NEPTUNE", "SUN"};

// What a named object stands for: a body number, or a catalogue row.
struct Target {
    // At most one of the two is set. A body of -1 with a null star means that no name was found.
    int body = -1;
    const common::CatalogueStar* star = nullptr;
};

// Whether the upper-cased text starts with the name as a whole word.
bool StartsWithName(std::u16string_view text, std::u16string_view name)
{
    // The character after the name decides: "MARS a, b" matches MARS, while "MARSH, b" does not,
    // so a variable whose name merely begins like a planet is left alone.
    return text.starts_with(name) && (text.size() == name.size() || !IsNameChar(text[name.size()]));
}

// Bodies are tried before stars and the first match wins. With whole set the text must equal the
// name; otherwise the name need only open it. The length is written only on a match, so callers
// set it to 0 beforehand.
Target FindNamed(std::u16string_view upper, bool whole, size_t& length)
{
    for (int k = 0; k < static_cast<int>(std::size(kBodies)); ++k) {
        const std::u16string name = FromAscii(kBodies[k]);
        if (whole ? upper == name : StartsWithName(upper, name)) {
            length = name.size();
            return {k, nullptr};
        }
    }
    for (const auto& star : common::kStarCatalogue) {
        const std::u16string name = Upper(FromAscii(star.name));
        if (whole ? upper == name : StartsWithName(upper, name)) {
            length = name.size();
            return {-1, &star};
        }
    }
    return {};
}

void RunAstro(const LocationState& where)
{
    const double T = common::JulianCenturies(where.time);
    const double lst = common::SiderealHoursFromDate(where.time, where.longitude);
    // Copied before the scanner moves on, because the text is scanned again below, in parts, under
    // guards of its own.
    const std::u16string text(Trim(GetRestOfStatement()));
    SkipRestOfStatement();
    Target target;
    std::u16string arguments;
    if (LooksLikeStringExpr(text)) {
        ScannerGuard guard(text);
        const std::u16string name = EvalString();
        if (ErrorPending())
            return;
        AcceptText(",");
        arguments = std::u16string(GetRestOfStatement());
        size_t length = 0;
        // A string names the object outright, so it must match in full, and a string that matches
        // nothing is an error. It is never taken for a coordinate.
        target = FindNamed(Upper(name), true, length);
        if (!Require(target.body >= 0 || target.star, "Unknown body"))
            return;
    } else {
        size_t length = 0;
        target = FindNamed(Upper(text), false, length);
        arguments = target.body >= 0 || target.star ? text.substr(length) : text;
        // With no known name the arguments must begin with an output variable. A first argument in
        // which a name is followed by another name character or a quote cannot be one, so it is
        // reported as an unknown body and not as a confusing count or variable error.
        if (target.body < 0 && !target.star) {
            const std::u16string first = SplitTopLevelArgs(text).front();
            ScannerGuard guard(first);
            if (!ScanName().empty()) {
                const char16_t next = PeekChar();
                if (!Require(!(IsNameChar(next) || next == u'"'), "Unknown body"))
                    return;
            }
        }
    }
    const std::vector<std::u16string> pieces = SplitTopLevelArgs(arguments);
    const bool named = target.body >= 0 || target.star;
    // An empty list counts as 0 whatever the split returns for it, so it fails the count check
    // before pieces[0] is used as a variable.
    const size_t count = Trim(arguments).empty() ? 0 : pieces.size();
    // A named object takes altitude and azimuth, with RA and declination as optional outputs.
    // Without a name, two input coordinates follow the first two outputs, then optionally two
    // proper motions, then optionally the two extra outputs.
    if (!Require(named ? count == 2 || count == 4 : count == 4 || count == 6 || count == 8, "Argument count"))
        return;
    const VariableRef altitude = OutputVariable(pieces[0]);
    if (!altitude)
        return;
    const VariableRef azimuth = OutputVariable(pieces[1]);
    if (!azimuth)
        return;
    common::Equatorial place{};
    if (target.body >= 0) {
        place = common::BodyPosition(target.body, T, where.latitude, lst);
    } else if (target.star) {
        // The catalogue holds right ascension in degrees and the library takes hours, at 15
        // degrees an hour: 90 degrees becomes 6 hours.
        place = common::PrecessEquatorial({target.star->ra_degrees / 15, target.star->dec_degrees}, target.star->pm_ra,
                                          target.star->pm_dec, T);
    } else {
        double values[4] = {0, 0, 0, 0};
        // Inputs sit at positions 2 to 5. With a count of 4 only the coordinates are read and both
        // motions stay 0; with 8 the limit of 6 keeps the last two pieces, which are outputs, from
        // being evaluated.
        for (size_t k = 2; k < std::min<size_t>(count, 6); ++k) {
            values[k - 2] = EvalNumberText(pieces[k]);
            if (ErrorPending())
                return;
        }
        place = common::PrecessEquatorial({values[0], values[1]}, values[2], values[3], T);
    }
    const common::Horizontal seen = common::EquatorialToHorizontal(place, where.latitude, lst);
    AssignFloatToVariable(altitude, seen.altitude);
    AssignFloatToVariable(azimuth, seen.azimuth);
    // The longest form of either kind ends with the two extra outputs, so they are addressed from
    // the end: pieces 2 and 3 for a named object, 6 and 7 otherwise.
    if (count == (named ? 4u : 8u)) {
        const VariableRef ra = OutputVariable(pieces[count - 2]);
        if (!ra)
            return;
        const VariableRef dec = OutputVariable(pieces[count - 1]);
        if (!dec)
            return;
        AssignFloatToVariable(ra, place.ra);
        AssignFloatToVariable(dec, place.dec);
    }
}

} // namespace

void StmtLocation()
{
    const std::vector<std::u16string> pieces = SplitTopLevelArgs(GetRestOfStatement());
    SkipRestOfStatement();
    if (!Require(pieces.size() == 3 || pieces.size() == 4, kSyntaxError))
        return;
    const std::u16string text = EvalStringText(pieces[0]);
    if (ErrorPending())
        return;
    const double latitude = EvalNumberText(pieces[1]);
    // Written as a positive range test, so a NaN fails it too.
    if (ErrorPending() || !Require(latitude >= -90 && latitude <= 90, "Invalid latitude"))
        return;
    const double longitude = EvalNumberText(pieces[2]);
    if (ErrorPending() || !Require(longitude >= -180 && longitude <= 180, "Invalid longitude"))
        return;
    VariableRef sidereal;
    if (pieces.size() == 4 && !(sidereal = OutputVariable(pieces[3])))
        return;
    const auto time = ParseDateTime(text);
    if (!time)
        return;
    // Stored only now, after all checks, so a failed LOCATION leaves the previous one in force.
    g_LocationState = {true, *time, latitude, longitude};
    if (sidereal)
        AssignFloatToVariable(sidereal, common::SiderealHoursFromDate(*time, longitude));
}

void StmtAstro()
{
    if (!Require(g_LocationState.valid, "Location data not valid"))
        return;
    RunAstro(g_LocationState);
}

// STAR: the GPS window's receiver, moved along its track to now, at the PC's UTC time.
void StmtStar()
{
    if (!Require(IsGpsActive() && g_GpsState.satellites != 0, "GPS data not valid"))
        return;
    // Must come before the coordinates are read in the next statement, or the sky would be
    // computed for the receiver's earlier place.
    AdvanceGpsPosition();
    RunAstro({true, common::CivilFromEpoch(platform::UtcSeconds()), g_GpsState.latitude, g_GpsState.longitude});
}

void StmtSlew()
{
    const std::vector<std::u16string> pieces = SplitTopLevelArgs(GetRestOfStatement());
    SkipRestOfStatement();
    if (!Require(pieces.size() == 11, kSyntaxError))
        return;
    VariableRef results[6];
    // Pieces 0 to 5 are outputs and 6 to 10 are inputs. All outputs are resolved before a number
    // is evaluated, so a bad name ends the statement with nothing assigned.
    for (int k = 0; k < 6; ++k) {
        if (!(results[k] = OutputVariable(pieces[k])))
            return;
    }
    double values[5];
    for (int k = 0; k < 5; ++k) {
        values[k] = EvalNumberText(pieces[6 + k]);
        if (ErrorPending())
            return;
    }
    const auto [ra1, dec1, ra2, dec2, lst] = values;
    // Hours are half-open, so 24 is refused and must be given as 0, while both ends of the
    // declination range are allowed.
    if (!Require(ra1 >= 0 && ra1 < 24 && ra2 >= 0 && ra2 < 24, "RA must be 0-24 hours") ||
        !Require(dec1 >= -90 && dec1 <= 90 && dec2 >= -90 && dec2 <= 90, "Declination must be -90 to +90 degrees") ||
        !Require(lst >= 0 && lst < 24, "LST must be 0-24 hours"))
        return;
    const common::SlewMoves moves = common::Slew({ra1, dec1}, {ra2, dec2}, lst);
    const double out[6] = {moves.ra_move,      moves.dec_move,   moves.flip_hours,
                           moves.flip_degrees, moves.after_flip, moves.spare};
    for (int k = 0; k < 6 && !ErrorPending(); ++k)
        AssignFloatToVariable(results[k], out[k]);
}

} // namespace host
