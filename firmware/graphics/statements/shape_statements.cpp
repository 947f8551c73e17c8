// PIXEL, LINE, BOX, RBOX, CIRCLE, ARC, TRIANGLE, BEZIER and FILL.
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/shapes/stepping.h"
#include "firmware/graphics/statements/shape_arguments.h"
#include "firmware/graphics/statements/statement_forms.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/basic.h"
#include "firmware/system/options/option_record.h"

#include <cmath>

namespace fw {
namespace {

constexpr int kWidestLine = 100;
constexpr Limits kBorderLimits = {0, kWidestLine};
// The sign is let through to DrawLine. Zero is in range too, but PlainLine draws nothing for it.
constexpr Limits kLineWidthLimits = {-kWidestLine, kWidestLine};

int GetInt(const Arguments& args, int n, int low, int high, int absent)
{
    return static_cast<int>(args.Int(n, low, high, absent));
}

int GetPenColour(const Arguments& args, int n)
{
    return GetInt(args, n, 0, kWhite, gui_fcolour);
}

// The pen is CurrentX and CurrentY, the same position that CLS sets to zero. It is held in 16
// bits, hence the casts.
void MovePen(int x, int y)
{
    CurrentX = static_cast<int16_t>(x);
    CurrentY = static_cast<int16_t>(y);
}

// LINE AA x1, y1, x2, y2 [, width [, colour]]
void SmoothLine(Text text)
{
    const Arguments args(text, 4, 6);
    const double x1 = args.Number(0);
    const double y1 = args.Number(1);
    const double x2 = args.Number(2);
    const double y2 = args.Number(3);
    const int width = GetInt(args, 4, 1, kWidestLine, 1);
    const int colour = GetPenColour(args, 5);
    // A level or upright line has no steps to smooth, so it goes to the plain routine with its
    // fractions cut off. Mind the last two arguments: drawAALine takes the colour before the
    // width.
    if (x1 == x2 || y1 == y2)
        DrawLine(TruncateToInt(x1), TruncateToInt(y1), TruncateToInt(x2), TruncateToInt(y2), width, colour);
    else
        drawAALine(x1, y1, x2, y2, colour, width);
}

// LINE PLOT values() [, count [, x [, x step [, first [, step [, colour]]]]]]
void PlotArray(Text text)
{
    const Arguments args(text, 1, 7);
    const std::optional<NumberArray> array = getargaddress(args[0]);
    if (!array)
        error("Argument 1 is not an array");
    const int size = array->count;
    const int right = HRes - 1;
    // Left out, the count is the array's size, and a larger one is cut down to it, so asking for
    // too many points is no error.
    const int points = std::min(GetInt(args, 1, 1, right, size), size);
    int x = GetInt(args, 2, 0, right, 0);
    const int x_step = GetInt(args, 3, 1, right, 1);
    // The program counts elements from OPTION BASE, the code from 0. The upper limit leaves one
    // element after the first: with 10 elements and base 1 the range is 1 to 9, which becomes 0 to
    // 8.
    int element = GetInt(args, 4, g_OptionBase, size + g_OptionBase - 2, g_OptionBase) - g_OptionBase;
    const int step = GetInt(args, 5, 1, size - 1, 1);
    const int colour = GetPenColour(args, 6);

    // Values outside the display are drawn on its top or bottom row, so the plot stays connected.
    const auto row_of = [values = Series(*array)](int i) { return std::max(std::min(values[i], VRes - 1), 0); };
    // Starts at 1 because n points are joined by n - 1 segments. The array can end it sooner: 10
    // elements from 0 in steps of 4 give 0 to 4 and 4 to 8, and then 12 is past the end.
    for (int segment = 1; segment < points && element + step < size && x <= right; ++segment) {
        DrawLine(x, row_of(element), std::min(x + x_step, right), row_of(element + step), 1, colour);
        element += step;
        x += x_step;
    }
}

// An end that is left out is the pen, and a line that starts at the pen takes the pen along.
Point GetLineEnd(const Arguments& args, Point start)
{
    const auto x = static_cast<int>(args.IntOr(2, CurrentX));
    const auto y = static_cast<int>(args.IntOr(3, CurrentY));
    if (!args.Has(2))
        MovePen(start.x, CurrentY);
    if (!args.Has(3))
        MovePen(CurrentX, start.y);
    if (start == Point{CurrentX, CurrentY})
        MovePen(x, y);
    return {x, y};
}

// LINE x1, y1 [, x2 [, y2 [, width [, colour]]]]
void PlainLine(Text text)
{
    ShapeArguments args(text, 2, 6);
    // The pen can stand in for one missing end but not for a list of them, so arrays need all four
    // coordinates.
    if (args.IsArrayForm() && args.size() < 4)
        StandardError(Err::ArgumentCount);
    const Series x1 = args.Coordinate(0);
    const Series y1 = args.Coordinate(1);
    // Only the single form may call GetLineEnd, because it moves the pen as a side effect. In the
    // array form the pen stays where it is and this point is not used.
    const Point end = args.IsArrayForm() ? Point{} : GetLineEnd(args, {x1[0], y1[0]});
    const Series x2 = args.IsArrayForm() ? args.Coordinate(2) : end.x;
    const Series y2 = args.IsArrayForm() ? args.Coordinate(3) : end.y;
    const Series width = args.Setting(4, kLineWidthLimits, 1);
    const Series colour = args.Setting(5, kColourLimits, gui_fcolour);
    for (int i = 0; i < args.count(); ++i) {
        if (width[i] != 0)
            DrawLine(x1[i], y1[i], x2[i], y2[i], width[i], colour[i]);
    }
}

// A negative size extends to the left or upward.
int FarEdge(int start, int size)
{
    // The start pixel counts as part of the size, whichever way it goes. From 10, a size of 5 ends
    // at 14 and a size of -5 at 6, five pixels each. A size of 0 would give 11, so callers leave
    // such boxes out.
    return start + size + (size > 0 ? -1 : 1);
}

struct BoxPlaces {
    Series x;
    Series y;
    Series width;
    Series height;
};

// The rest of BOX and RBOX, whose fifth argument is the border's width or the corners' radius.
void DrawBoxes(ShapeArguments& args, const BoxPlaces& places, int default_trim,
               void (*draw)(int, int, int, int, int, int, int))
{
    // These three are read before the loop because any of them can be the shortest array and lower
    // the count.
    const Series trim = args.Setting(4, kBorderLimits, default_trim);
    const Series colour = args.Setting(5, kColourLimits, gui_fcolour);
    // Left out, the fill is black for arrays but absent for a single box. With arrays, kNoColour
    // is accepted as an element of a fill array but not as one number for all boxes.
    const Series fill = args.IsArrayForm() ? args.Setting(6, kColourLimits, kFillLimits, kBlack)
                                           : args.Setting(6, kFillLimits, kNoColour);
    const auto& [x, y, width, height] = places;
    for (int i = 0; i < args.count(); ++i) {
        if (width[i] != 0 && height[i] != 0)
            draw(x[i], y[i], FarEdge(x[i], width[i]), FarEdge(y[i], height[i]), trim[i], colour[i], fill[i]);
    }
    AutoRefresh();
}

int GetDegrees(const Arguments& args, int n)
{
    // fmod keeps the sign of its argument, so -450 gives -90 and then 270. The result is a whole
    // number from 0 to 359.
    const int degrees = TruncateToInt(std::fmod(args.Number(n), 360));
    return degrees < 0 ? degrees + 360 : degrees;
}

} // namespace

// PIXEL x, y [, colour]
void cmd_pixel()
{
    CheckDisplay();
    if (LDS1)
        return LegacyPixel(cmdline);
    ShapeArguments args(cmdline, 2, 3);
    const Series x = args.Coordinate(0);
    const Series y = args.Coordinate(1);
    // Only a single pixel may have kNoColour, which moves the pen there and draws nothing. In the
    // array form the limits refuse it, so the loop below never moves the pen for arrays.
    const Series colour = args.Setting(2, args.IsArrayForm() ? kColourLimits : kFillLimits, gui_fcolour);
    for (int i = 0; i < args.count(); ++i) {
        if (colour[i] == kNoColour)
            MovePen(x[i], y[i]);
        else
            DrawPixel(x[i], y[i], colour[i]);
    }
    AutoRefresh();
}

void cmd_line()
{
    static constexpr Subcommand kForms[] = {{"PLOT", PlotArray}, {"GRAPH", DrawPolyline}, {"AA", SmoothLine}};
    CheckDisplay();
    // The legacy syntax is tested first, so the keyword forms are not tried while it is on.
    if (LDS1)
        LegacyLine(cmdline);
    else if (!TrySubcommand(cmdline, kForms))
        PlainLine(cmdline);
}

// BOX x, y, width, height [, border width [, colour [, fill]]]
void cmd_box()
{
    CheckDisplay();
    ShapeArguments args(cmdline, 4, 7);
    // With arrays a size must be 1 up to the display's size, with a message of its own, and may
    // also be one number for all boxes. Left out it is 0, which draws nothing. A single box takes
    // any size, negative ones included.
    const auto size = [&](int n, Limits limits) {
        return args.IsArrayForm() ? args.Setting(n, limits, 0) : args.Coordinate(n);
    };
    // A braced list is evaluated from left to right, so the arguments are read in their order.
    const BoxPlaces places = {args.Coordinate(0), args.Coordinate(1),
                              size(2, {1, HRes, "Width % is invalid (valid is % to %)"}),
                              size(3, {1, VRes, "Height % is invalid (valid is % to %)"})};
    DrawBoxes(args, places, 1, DrawBox);
}

// RBOX x, y, width, height [, radius [, colour [, fill]]]
void cmd_rbox()
{
    CheckDisplay();
    ShapeArguments args(cmdline, 4, 7);
    const BoxPlaces places = {args.Coordinate(0), args.Coordinate(1), args.Coordinate(2), args.Coordinate(3)};
    // Sizes are not limited here in either form, unlike those of BOX. Only a zero size is passed
    // over, in DrawBoxes.
    DrawBoxes(args, places, args.IsArrayForm() ? 1 : 10, DrawRBox);
}

// CIRCLE x, y, radius [, border width [, aspect [, colour [, fill]]]]
void cmd_circle()
{
    CheckDisplay();
    if (LDS1)
        return LegacyCircle(cmdline);
    ShapeArguments args(cmdline, 3, 7);
    const Series x = args.Coordinate(0);
    const Series y = args.Coordinate(1);
    const Series radius = args.Coordinate(2);
    const Series width = args.Setting(3, kBorderLimits, 1);
    const Series aspect = args.RealSetting(4, 1.0);
    const Series colour = args.Setting(5, kColourLimits, gui_fcolour);
    // The limits are the other way round from those of BOX: one number may be kNoColour, while the
    // elements of an array must be real colours.
    const Series fill = args.Setting(6, kFillLimits, kColourLimits, kNoColour);
    const int shrinkage = args.IsArrayForm() ? 1 : 0; // a radius from an array counts the centre pixel
    for (int i = 0; i < args.count(); ++i)
        DrawCircle(x[i], y[i], radius[i] - shrinkage, width[i], colour[i], fill[i], aspect.Real(i));
}

// ARC x, y, inner radius, [outer radius], start, end [, colour]
void cmd_arc()
{
    CheckDisplay();
    const Arguments args(cmdline, 6, 7);
    const auto x = static_cast<int>(args.Int(0));
    const auto y = static_cast<int>(args.Int(1));
    const auto first_radius = static_cast<int>(args.Int(2));
    // With a single radius the ring is one pixel wide: a radius of 20 is drawn with 19 as the
    // inner and 20 as the outer one.
    const auto outer = static_cast<int>(args.IntOr(3, first_radius));
    if (outer < first_radius)
        error("Inner radius < outer");
    const int start = GetDegrees(args, 4);
    const int end = GetDegrees(args, 5);
    // The angles are compared after reduction to one turn, so 0 and 360 count as equal and are
    // refused as well.
    if (start == end)
        error("Radials");
    // The end is kept above the start when the arc passes through 0: 350 to 10 is drawn as 350 to
    // 370.
    DrawArc(x, y, args.Has(3) ? first_radius : first_radius - 1, outer, start, end < start ? end + 360 : end,
            GetPenColour(args, 6));
}

// TRIANGLE x1, y1, x2, y2, x3, y3 [, colour [, fill]]
void cmd_triangle()
{
    static constexpr Subcommand kForms[] = {{"SAVE", cmd_ReadTriangle}, {"RESTORE", cmd_RestoreTriangle}};
    // These forms come before the display check and take all the work on themselves when their
    // keyword matches.
    if (TrySubcommand(cmdline, kForms))
        return;
    CheckDisplay();
    ShapeArguments args(cmdline, 6, 8);
    const Series at[] = {args.Coordinate(0), args.Coordinate(1), args.Coordinate(2),
                         args.Coordinate(3), args.Coordinate(4), args.Coordinate(5)};
    const Series colour = args.Setting(6, kColourLimits, gui_fcolour);
    const Series fill = args.Setting(7, kFillLimits, kNoColour);
    for (int i = 0; i < args.count(); ++i) {
        // Six coordinates of -1 mark the end of a list, so arrays may be longer than the triangles
        // in them. A single triangle with these coordinates is drawn like any other.
        const bool ends_list = std::ranges::all_of(at, [&](const Series& series) { return series[i] == -1; });
        if (args.IsArrayForm() && ends_list)
            return;
        DrawTriangle(at[0][i], at[1][i], at[2][i], at[3][i], at[4][i], at[5][i], colour[i], fill[i]);
    }
    AutoRefresh();
}

// BEZIER x%(), y%() [, count [, colour]]
void cmd_bezier()
{
    const Arguments args(cmdline, 4);
    if (args.size() < 2)
        SyntaxError();
    const IntegerArray x = parseintegerarray(args[0], {.argument = 1, .rank = 1});
    const IntegerArray y = parseintegerarray(args[1], {.argument = 2, .rank = 1});
    if (x.count != y.count)
        StandardError(Err::ArraySizeMismatch);
    const int count = GetInt(args, 2, 2, std::min(x.count, kMaxBezierPoints), x.count);
    // Tested again because the default is the arrays' whole length, which may be below 2 or above
    // kMaxBezierPoints. The fixed array below depends on this limit.
    if (count < 2 || count > kMaxBezierPoints)
        StandardError(Err::OutOfRange, count, 2, kMaxBezierPoints);
    const int colour = args.Has(3) ? getColour(args[3]) : kWhite;

    Point points[kMaxBezierPoints];
    for (int i = 0; i < count; ++i)
        points[i] = {static_cast<int>(x[i]), static_cast<int>(y[i])};
    PlotBezier({points, static_cast<size_t>(count)}, colour);
    AutoRefresh();
}

// FILL x, y, colour [, border]
void cmd_fill()
{
    const Arguments args(cmdline, 4);
    // Commas are counted too, so 5 items are three arguments and 7 are four. A trailing comma
    // makes an even number and is a syntax error.
    if (args.items() != 5 && args.items() != 7)
        SyntaxError();
    // The fill has to read pixels to find its edge, so a display that can only be written to will
    // not do.
    CheckDisplayCanBeRead();
    if (Option.DISPLAY_TYPE == kNoDisplay)
        error("No display");
    const auto x = static_cast<int>(args.Int(0, 0, HRes - 1));
    const auto y = static_cast<int>(args.Int(1, 0, VRes - 1));
    const int colour = getColour(args[2]);
    floodfill(x, y, colour, args.Has(3) ? getColour(args[3]) : kNoColour);
    AutoRefresh();
}

} // namespace fw
