// LOCATION, STAR, ASTRO and SLEW: pointing a telescope, over the shared astronomy library.
#include <cstring>

#include "common/astronomy/sky.h"
#include "common/astronomy/star_catalogue.h"
#include "common/text/ascii.h"
#include "firmware/devices/gps/gps_receiver.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/variables.h"

namespace fw {
namespace {

// What the last good LOCATION recorded; it lasts until the firmware restarts.
struct LocationRecord {
    // Zero until a LOCATION succeeds; ASTRO refuses to run until then.
    int locatevalid = 0;
    double locatelatitude = 0;
    double locatelongitude = 0;
    common::CivilTime time{};
};

constinit LocationRecord g_location;

void StoreFloat(Text text, double x)
{
    FindWritable(text, kTypeFloat).Float() = x;
}

// "dd/mm/yyyy hh:mm:ss", or year first; the fields may be cut by any of "-/ :".
common::CivilTime ParseDateTime(std::string_view text)
{
    int fields[6];
    int count = 0;
    size_t k = 0;
    while (k < text.size()) {
        if (std::strchr("-/ :", text[k])) {
            ++k;
            continue;
        }
        // A seventh field is refused before it could be written past the end of the array.
        if (count == 6)
            SyntaxError();
        int value = 0;
        bool negative = text[k] == '-';
        while (k < text.size() && !std::strchr("-/ :", text[k])) {
            if (!common::IsDigit(text[k]))
                SyntaxError();
            value = value * 10 + (text[k++] - '0');
            // Stopping here keeps the multiplication by ten far inside the range of an int,
            // however many digits are written.
            if (value > 100000)
                SyntaxError();
        }
        fields[count++] = negative ? -value : value;
    }
    // All six fields are needed, so a date without a time is a syntax error.
    if (count != 6)
        SyntaxError();
    // Day first is assumed: "05/03/24 21:30:00" gives day 5, month 3, year 24, which becomes 2024
    // below.
    common::CivilTime time{.year = fields[2],
                           .month = fields[1],
                           .day = fields[0],
                           .hour = fields[3],
                           .minute = fields[4],
                           .second = fields[5]};
    // A first field above 1000 can only be a year, so "2024-03-05" swaps year and day; the month
    // is in the middle either way.
    if (fields[0] > 1000) {
        time.year = fields[0];
        time.day = fields[2];
    } else if (time.year < 100) {
        // Applies to the day-first form alone. Years from 100 to 1901 are left as they are and
        // fail the range check.
        time.year += 2000;
    }
    if (time.day < 1 || time.day > 31 || time.month < 1 || time.month > 12 || time.year < 1902 || time.year > 2999)
        error("Invalid date");
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 || time.second > 59)
        error("Invalid time");
    return time;
}

constexpr const char* kBodyWords[] = {"MOON",    "SUN",    "MERCURY", "VENUS",  "MARS",
                                      "JUPITER", "SATURN", "URANUS",  "NEPTUNE"};
// Runs parallel to kBodyWords and holds the number that BodyPosition() takes: MARS is at index 4
// and has number 3. The two lists must be changed together.
constexpr int kBodyNumbers[] = {0, 8, 1, 2, 3, 4, 5, 6, 7};

// The position behind a catalogue name written at `text`, its words single-spaced; null when it is not there.
Text MatchCatalogueName(Text text, std::string_view name)
{
    // Each word of a catalogue name must fit here with its closing zero, so 31 characters is the
    // limit; the length is not checked.
    char word[32];
    while (!name.empty()) {
        const size_t space = name.find(' ');
        const std::string_view part = name.substr(0, space);
        std::memcpy(word, part.data(), part.size());
        word[part.size()] = 0;
        // The words are matched one at a time, each from where the last one ended, and a single
        // miss rejects the whole name.
        text = checkstring(text, word);
        if (!text)
            return nullptr;
        name = space == name.npos ? std::string_view{} : name.substr(space + 1);
    }
    return text;
}

const common::CatalogueStar* FindStar(std::string_view name)
{
    // The whole name must match, unlike MatchCatalogueName(), which looks for a name at the start
    // of program text.
    for (const auto& star : common::kStarCatalogue) {
        if (common::EqualsIgnoringCase(star.name, name))
            return &star;
    }
    return nullptr;
}

// Tells whether the first argument is a string expression, without evaluating it. A '$' before the
// first comma is enough: "N$, A, B" is one, while "A, B, N$" is not, because the scan ends at the
// comma.
bool IsStringTerm(Text text)
{
    if (*text == '"')
        return true;
    for (Text p = text; *p && *p != ','; ++p) {
        // The loop adds one itself, so stepping back one here lands on the character after the
        // literal.
        if (*p == '"')
            p = SkipStringLiteral(p) - 1;
        else if (*p == '$')
            return true;
    }
    return false;
}

// Writes altitude and azimuth to the first two arguments. `ra_at` is where the optional pair for
// the position itself would start, and that pair is written when the argument count ends exactly
// there: with ra_at 6, eight arguments fill list[6] and list[7].
void ShowPlace(const common::Equatorial& place, const Arguments& list, int count, int ra_at, double latitude,
               double lst)
{
    const Variable altitude = FindWritable(list[0], kTypeFloat);
    const Variable azimuth = FindWritable(list[1], kTypeFloat);
    const common::Horizontal seen = common::EquatorialToHorizontal(place, latitude, lst);
    altitude.Float() = seen.altitude;
    azimuth.Float() = seen.azimuth;
    if (count == ra_at + 2) {
        StoreFloat(list[ra_at], place.ra);
        StoreFloat(list[ra_at + 1], place.dec);
    }
}

// Accepts three forms: a name as a string expression, a name written as bare words, and a position
// in numbers. The first two set either `body` or `star` and leave `rest` at the output arguments;
// with `rest` still null, the text is taken as numbers. All three end in ShowPlace().
void cmd_exec_star(const common::CivilTime& time, double longitude, double latitude, Text text)
{
    const double T = common::JulianCenturies(time);
    const double lst = common::SiderealHoursFromDate(time, longitude);
    // The Moon is number 0, so "no body" has to be -1 and the tests below compare with zero.
    int body = -1;
    const common::CatalogueStar* star = nullptr;
    Text rest = nullptr;
    if (IsStringTerm(text)) {
        const Arguments first(text, 16);
        const std::string_view name = first.String(0);
        for (int k = 0; k < 9 && body < 0; ++k)
            body = common::EqualsIgnoringCase(name, kBodyWords[k]) ? kBodyNumbers[k] : -1;
        // The stars are searched only when no body has the name, so a body wins over a star of the
        // same name.
        if (body < 0 && !(star = FindStar(name)))
            error("Unknown body");
        rest = text;
        // Moves to the comma after the name. Literals are skipped whole, so a comma inside quotes
        // does not end it.
        while (*rest && *rest != ',')
            rest = *rest == '"' ? SkipStringLiteral(rest) : rest + 1;
        if (*rest == ',')
            ++rest;
    } else {
        for (int k = 0; k < 9 && !rest; ++k) {
            if ((rest = checkstring(text, kBodyWords[k])))
                body = kBodyNumbers[k];
        }
        // Reached with `rest` set when a body has matched, in which case the loop stops at once
        // and `star` stays null.
        for (const auto& entry : common::kStarCatalogue) {
            if (rest)
                break;
            if ((rest = MatchCatalogueName(text, entry.name)))
                star = &entry;
        }
    }
    if (rest) {
        const Arguments list(rest, 4);
        // The separating commas are counted as items: 3 means two arguments and 7 means four.
        if (list.items() != 3 && list.items() != 7)
            StandardError(Err::ArgumentCount);
        // The catalogue holds right ascension in degrees, and 15 degrees make an hour, so 90
        // becomes 6. A star is carried forward to the date with its proper motion, while a body's
        // position is computed for that time directly.
        const common::Equatorial place =
            body >= 0
                ? common::BodyPosition(body, T, latitude, lst)
                : common::PrecessEquatorial({star->ra_degrees / 15, star->dec_degrees}, star->pm_ra, star->pm_dec, T);
        return ShowPlace(place, list, list.size(), 2, latitude, lst);
    }
    // A word, blanks and then more of a name: an unknown body rather than a position.
    Text after = SkipName(text);
    if (after != text && *after == ' ') {
        while (*after == ' ')
            ++after;
        // "FOO BAR" is caught here, whereas "RA + 1" or "RA , DEC" goes on, since an operator or a
        // comma follows the blanks.
        if (common::IsLetterOrDigit(*after) || *after == '"' || *after == '.' || *after == '_')
            error("Unknown body");
    }
    const Arguments list(text, 8);
    const int count = list.size();
    // Four arguments are the two outputs, right ascension and declination; six add the proper
    // motions, and eight also the outputs for the precessed position.
    if (count != 4 && count != 6 && count != 8)
        StandardError(Err::ArgumentCount);
    // Both outputs are looked up before any number is evaluated; ShowPlace() looks them up again
    // for the writing.
    FindWritable(list[0], kTypeFloat);
    FindWritable(list[1], kTypeFloat);
    const double ra = list.Number(2), dec = list.Number(3);
    const double pm_ra = count >= 6 ? list.Number(4) : 0, pm_dec = count >= 6 ? list.Number(5) : 0;
    ShowPlace(common::PrecessEquatorial({ra, dec}, pm_ra, pm_dec, T), list, count, 6, latitude, lst);
}

} // namespace

// Records the time and place that ASTRO uses. All arguments are checked, and the optional sidereal
// time variable is found, before g_location is assigned, so a statement that fails leaves the
// earlier record as it was.
void cmd_locate()
{
    const Arguments args(cmdline, 4);
    if (args.items() != 5 && args.items() != 7)
        SyntaxError();
    const std::string_view date_text = args.String(0);
    // The text is copied before the other arguments are evaluated, so parsing does not depend on
    // how long the view stays good. It is cut to 63 characters and has no closing zero, which is
    // why the length is passed along.
    char date[64];
    const size_t length = std::min(date_text.size(), sizeof date - 1);
    std::memcpy(date, date_text.data(), length);
    const double latitude = args.Number(1);
    if (latitude < -90 || latitude > 90)
        error("Invalid latitude");
    const double longitude = args.Number(2);
    if (longitude < -180 || longitude > 180)
        error("Invalid longitude");
    Variable sidereal{}; // absent unless the fourth argument names one
    if (args.items() == 7)
        sidereal = FindWritable(args[3], kTypeFloat);
    const common::CivilTime time = ParseDateTime({date, length});
    g_location = {1, latitude, longitude, time};
    if (sidereal)
        sidereal.Float() = common::SiderealHoursFromDate(time, longitude);
}

// STAR takes the time and place of the GPS receiver's last fix; ASTRO those of LOCATION.
void cmd_star()
{
    // Both statements run this function, and the name behind the current command token tells which
    // one was written.
    if (common::EqualsIgnoringCase(commandtbl[cmdtoken].name, "Star")) {
        if (!GPSvalid)
            error("GPS data not valid");
        const common::CivilTime fix{.year = GPSut[2],
                                    .month = GPSut[1],
                                    .day = GPSut[0],
                                    .hour = GPSut[3],
                                    .minute = GPSut[4],
                                    .second = GPSut[5]};
        cmd_exec_star(fix, GPSlongitude, GPSlatitude, cmdline);
        return;
    }
    if (!g_location.locatevalid)
        error("Location data not valid");
    cmd_exec_star(g_location.time, g_location.locatelongitude, g_location.locatelatitude, cmdline);
}

// Takes six output variables and then five numbers: the mount's position, the target's position
// and the local sidereal time. The outputs are found first and written last, so a number out of
// range leaves them without a result.
void cmd_slew()
{
    const Arguments args(cmdline, 11);
    if (args.size() != 11)
        SyntaxError();
    Variable results[6];
    for (int k = 0; k < 6; ++k)
        results[k] = FindWritable(args[k], kTypeFloat);
    const double mount_ra = args.Number(6), mount_dec = args.Number(7), ra = args.Number(8), dec = args.Number(9),
                 lst = args.Number(10);
    // The hours exclude 24, which has to be given as 0; the declination limits below include both
    // poles.
    if (mount_ra < 0 || mount_ra >= 24 || ra < 0 || ra >= 24)
        error("RA must be 0-24 hours");
    if (mount_dec < -90 || mount_dec > 90 || dec < -90 || dec > 90)
        error("Declination must be -90 to +90 degrees");
    if (lst < 0 || lst >= 24)
        error("LST must be 0-24 hours");
    const common::SlewMoves moves = common::Slew({mount_ra, mount_dec}, {ra, dec}, lst);
    // The firmware's order: the first move, the flip, then the move after it; the last is always 0.
    results[0].Float() = moves.ra_move;
    results[1].Float() = moves.dec_move;
    results[2].Float() = moves.flip_hours;
    results[3].Float() = moves.flip_degrees;
    results[4].Float() = moves.after_flip;
    results[5].Float() = moves.spare;
}

} // namespace fw
