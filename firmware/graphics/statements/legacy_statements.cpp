// PIXEL, LINE and CIRCLE as OPTION LEGACY ON has them: points in brackets, and colours from 0 to 15.
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/statements/statement_forms.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/symbols.h"

namespace fw {
namespace {

// Where the last of these statements ended.
Point last_point;

// (x, y)
Point getcoord(Text text)
{
    // The cursor must stand on the opening bracket. The text up to the matching close is copied
    // out, so Arguments sees just the coordinates: from "(10, 20), 5" it gets "10, 20". One
    // coordinate alone is a syntax error.
    if (*text != '(')
        error("Expected opening bracket");
    const Arguments args(AsText(TempCString(TextView(text + 1, getclosebracket(text)))), 2);
    if (args.size() != 2)
        SyntaxError();
    return {static_cast<int>(args.Int(0)), static_cast<int>(args.Int(1))};
}

// Needs the cursor still on the opening bracket, so callers run getcoord first and let it reject a
// missing one.
Text SkipCoordinates(Text text)
{
    return SkipSpaces(getclosebracket(text) + 1);
}

int GetLegacyColour(const Arguments& args, int n)
{
    return args.Has(n) ? getColour(args[n]) : gui_fcolour;
}

// The search is case-sensitive, hence both cases in the set. The letter may stand anywhere, so
// "BF" answers to B and to F.
bool HoldsLetter(Text text, const char* both_cases)
{
    return TextView(text).find_first_of(both_cases) != std::string_view::npos;
}

} // namespace

// PIXEL (x, y) = colour
void LegacyPixel(Text text)
{
    text = SymExpandStatement(text);
    const Point point = getcoord(text);
    for (text = SkipCoordinates(text); *text != tokenEQUAL; ++text) {
        if (*text == 0)
            SyntaxError();
    }
    DrawPixel(point.x, point.y, getColour(text + 1));
    last_point = point;
    AutoRefresh();
}

// LINE [(x1, y1)] - (x2, y2) [, colour [, B | BF]]
void LegacyLine(Text text)
{
    constexpr uint8_t kDash = TokenOf(Operator::Subtract);
    const Arguments args(SymExpandStatement(text), 3);
    Text points = args[0];
    Point from = last_point;
    // With no first point, as in LINE -(30, 40), the line starts where the previous one of these
    // statements ended.
    if (*points != kDash) {
        from = getcoord(points);
        points = SkipCoordinates(points);
    }
    if (*points != kDash)
        SyntaxError();
    const Point to = getcoord(SkipSpaces(points + 1));
    const int colour = GetLegacyColour(args, 1);
    if (HoldsLetter(args[2], "Bb"))
        DrawBox(from.x, from.y, to.x, to.y, 1, colour, HoldsLetter(args[2], "Ff") ? colour : kNoColour);
    else
        DrawLine(from.x, from.y, to.x, to.y, 1, colour);
    last_point = to;
    AutoRefresh();
}

// CIRCLE (x, y), radius [, colour [, aspect]] [, F]
void LegacyCircle(Text text)
{
    const Arguments args(SymExpandStatement(text), 5);
    // A trailing F is taken off the count, so it is not mistaken for a colour: (50, 50), 20, F has
    // three arguments but a count of 2, and the current foreground colour is used.
    const bool is_filled = args.size() > 0 && args.Is(args.size() - 1, "F");
    const int count = args.size() - is_filled;
    if (count < 2)
        SyntaxError();
    const Point centre = getcoord(args[0]);
    const auto radius = static_cast<int>(args.Int(1));
    // A zero radius draws nothing and leaves last_point as it was.
    if (radius == 0)
        return;
    if (radius < 0)
        SyntaxError();
    const int colour = count > 2 ? GetLegacyColour(args, 2) : gui_fcolour;
    const double aspect = count > 3 ? args.NumberOr(3, 1.0) : 1.0;
    DrawCircle(centre.x, centre.y, radius, is_filled ? 0 : 1, colour, is_filled ? colour : kNoColour, aspect);
    last_point = centre;
}

} // namespace fw
