// PIXEL, LINE, BOX, RBOX, CIRCLE, ARC, TRIANGLE, POLYGON, BEZIER and FILL.

#include "common/text/encoding.h"
#include "host/devices/models/display/colour_modes.h"
#include "host/interpreter/core/variables/arrays.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/shapes.h"
#include "host/interpreter/graphics/statements.h"

#include <charconv>

namespace host {
namespace {

// ", colour, fill": the last arguments of most shapes.
struct Paint {
    // Read anew for each Paint, so a shape without a colour argument uses the COLOUR in force when
    // it is drawn.
    int64_t line = g_DisplayState.ForegroundColour;
    int64_t fill = kNoFill;

    // Fields whose arguments are left out keep their defaults. Shapes without a fill pass only
    // `line` to ScanOptionalCoordinates and do not call this.
    bool Scan() { return ScanOptionalCoordinates({&line, &fill}); }
    // The test is on the sign, so a program can also pass -1 to skip the fill while still giving
    // the other arguments.
    bool Fills() const { return fill >= 0; }
    Pixel Line() const { return ColourToScreenRgb(line); }
    Pixel Fill() const { return ColourToScreenRgb(fill); }
};

// A negative size reaches back from the corner.
Area Normalised(Area box)
{
    // The corner pixel stays part of the box. With x = 10 and width -5, Right() is 5, so the
    // result starts at 6 and is 5 wide, covering 6 to 10.
    if (box.width < 0)
        box = {box.Right() + 1, box.y, -box.width, box.height};
    if (box.height < 0)
        box = {box.x, box.Bottom() + 1, box.width, -box.height};
    return box;
}

// The outline is drawn after the fill so that the fill cannot cover it.
void PaintPolygon(std::span<const Vertex> vertices, const Paint& paint)
{
    if (paint.Fills())
        FillPolygonArea(DrawingPicture(), vertices, paint.Fill());
    DrawPolygonOutline(DrawingPicture(), vertices, paint.Line());
}

// PIXEL x, y [, c]
void DrawOnePixel()
{
    int64_t x, y;
    Paint paint;
    if (ScanLeadingCoordinates({&x, &y}, "Use PIXEL x, y [, c]") && ScanOptionalCoordinates({&paint.line}))
        DrawingPicture().Plot(x, y, paint.Line());
}

// LINE x1, y1, x2, y2 [, lw [, c]]
void DrawOneLine()
{
    Vertex from, to;
    int64_t thickness = 1;
    Paint paint;
    // ExpectStatementEnd() comes before the drawing, so a line with surplus arguments draws
    // nothing.
    if (ScanLeadingCoordinates({&from.x, &from.y, &to.x, &to.y}, "Use LINE x, y, ...") &&
        ScanOptionalCoordinates({&thickness, &paint.line}) && ExpectStatementEnd())
        DrawLine(DrawingPicture(), from, to, paint.Line(), thickness);
}

// x, y, w, h [, measure [, c [, fill]]]. False also for a box with nothing in it.
bool ScanBox(std::string_view usage, Area& box, int64_t& measure, Paint& paint)
{
    // `measure` is the border thickness for BOX and the corner radius for RBOX. The caller presets
    // it, and that value stays when the argument is left out.
    if (!ScanLeadingCoordinates({&box.x, &box.y, &box.width, &box.height}, usage) ||
        !ScanOptionalCoordinates({&measure}) || !paint.Scan() || !ExpectStatementEnd())
        return false;
    box = Normalised(box);
    // A width or height of 0 sets no error: the caller returns and the statement draws nothing.
    return !box.IsEmpty();
}

// BOX x, y, w, h [, lw [, c [, fill]]]
void DrawOneBox()
{
    Area box;
    int64_t thickness = 1;
    Paint paint;
    if (!ScanBox("Use BOX x, y, ...", box, thickness, paint))
        return;
    // The fill covers the whole box, border included, so the border has to follow it.
    if (paint.Fills())
        DrawingPicture().Fill(box, paint.Fill());
    DrawBoxBorder(DrawingPicture(), box, thickness, paint.Line());
}

// RBOX x, y, w, h [, r [, c [, fill]]]
void DrawOneRoundedBox()
{
    Area box;
    // Used when no radius is given. RoundedBox() reduces it for a box that is too small for such
    // corners.
    int64_t radius = 10;
    Paint paint;
    if (!ScanBox("Use RBOX x, y, ...", box, radius, paint))
        return;
    const Oval oval = Oval::RoundedBox(box, radius);
    if (paint.Fills())
        FillOval(DrawingPicture(), oval, paint.Fill());
    // The same oval as outer and inner edge gives an outline one pixel thin.
    DrawOvalRing(DrawingPicture(), oval, oval, paint.Line());
}

// CIRCLE x, y, r [, lw [, a [, c [, fill]]]]
void DrawOneCircle()
{
    Vertex centre;
    int64_t radius;
    int64_t thickness = 1;
    Paint paint;
    ScanLeadingCoordinates({&centre.x, &centre.y, &radius}, "Use CIRCLE x, y, r [, lw [, a [, c [, fill]]]]");
    ScanOptionalCoordinates({&thickness});
    // Read apart from the other arguments because it may be a fraction, while those are scanned as
    // whole coordinates.
    const double aspect = AcceptOptionalArgument() ? EvalNumber() : 1;
    // A radius of 0 or less draws nothing and sets no error here.
    if (!paint.Scan() || radius <= 0)
        return;

    // The aspect stretches only the horizontal radius: r = 10 with an aspect of 1.5 gives radii of
    // 15 across and 10 down.
    const auto ellipse = [&](int64_t r) { return Oval::Ellipse(centre, ToCoordinate(r * aspect), r); };
    if (paint.Fills())
        FillOval(DrawingPicture(), ellipse(radius), paint.Fill());
    // A thickness below 1 leaves out the outline, so only the fill shows. Both edges belong to the
    // ring, hence the + 1: radius 10 and thickness 3 give an inner radius of 8, covering 8, 9 and
    // 10. The inner radius stops at 1 for very thick lines.
    if (thickness >= 1)
        DrawOvalRing(DrawingPicture(), ellipse(radius), ellipse(std::max<int64_t>(radius - thickness + 1, 1)),
                     paint.Line());
}

// TRIANGLE x1, y1, x2, y2, x3, y3 [, c [, fill]]
void DrawOneTriangle()
{
    Vertex corners[3];
    // The names refer to the array's elements, so scanning into them fills the span that
    // PaintPolygon gets.
    auto& [a, b, c] = corners;
    Paint paint;
    if (ScanLeadingCoordinates({&a.x, &a.y, &b.x, &b.y, &c.x, &c.y}) && paint.Scan())
        PaintPolygon(corners, paint);
}

// Returns an empty reference whenever an error is pending, even one from before the call. Callers
// test ErrorPending() before they use the array.
ArrayRef ScanNumericArray()
{
    const ArrayRef array = ScanArrayArgument();
    if (array && array.IsString())
        SetInterpreterError("A numeric array is needed, not " + array.Name() + "()");
    return ErrorPending() ? ArrayRef() : array;
}

// One argument of a shape that is drawn once for each element of its arrays.
struct RepeatedArgument {
    ArrayRef array;
    std::optional<double> number; // neither: the argument is empty

    void AppendTo(std::string& text, int64_t element) const
    {
        // Writes nothing for an empty argument. The caller still adds its comma, so the shape sees
        // the argument as left out and uses its default.
        if (!array && !number)
            return;
        const double value = array ? array.NumberAt(element) : *number;
        // Enough for the shortest exact form of any double, which takes at most 24 characters.
        char digits[32];
        // std::to_chars would spell infinity and NaN as words, which do not scan as numbers, so
        // those go through ToCoordinate first.
        text.append(digits,
                    std::to_chars(digits, std::end(digits), std::isfinite(value) ? value : ToCoordinate(value)).ptr);
    }
};

std::vector<RepeatedArgument> ScanRepeatedArguments(const std::string& keyword)
{
    constexpr size_t kMaxArguments = 10;
    std::vector<RepeatedArgument> arguments;
    do {
        // The first pass always gets through, so the list holds at least one argument even if an
        // error follows.
        if (!Require(arguments.size() < kMaxArguments, keyword + ": too many arguments"))
            break;
        RepeatedArgument& argument = arguments.emplace_back();
        // An argument is an array, an expression, or nothing when a comma or the end of the
        // statement comes at once.
        if (IsArrayArgumentNext())
            argument.array = ScanNumericArray();
        else if (!AtStatementEnd() && PeekChar() != ',')
            argument.number = EvalNumber();
    } while (AcceptText(","));
    return arguments;
}

// Turns one statement with arrays into a series of single shapes. For each element it writes the
// arguments as text and lets draw_one scan that text as if it were the statement.
void DrawWithArrayArguments(const std::string& keyword, void (*draw_one)())
{
    const std::vector<RepeatedArgument> arguments = ScanRepeatedArguments(keyword);
    if (ErrorPending())
        return;
    // DrawOneOrMany comes here only when the first argument is an array, so that array sets the
    // number of shapes.
    const int64_t count = arguments.front().array.Count();
    // Longer arrays are fine, their surplus is ignored, and plain numbers are repeated for every
    // shape.
    const auto is_short = [count](const RepeatedArgument& argument) {
        return argument.array && argument.array.Count() < count;
    };
    // The end of the real statement must be checked here, since draw_one sees only the text made
    // for it.
    if (!Require(std::ranges::none_of(arguments, is_short),
                 keyword + ": every array needs " + std::to_string(count) + " or more elements (like the first)") ||
        !ExpectStatementEnd() || !Require(count >= 1, keyword + ": the arrays are empty") || !RequireDisplay())
        return;

    // KeepDrawing() is asked before each shape, so a long series can stop between two of them.
    for (int64_t element = 0; element < count && KeepDrawing(); ++element) {
        std::string text;
        for (const RepeatedArgument& argument : arguments) {
            argument.AppendTo(text, element);
            text += ',';
        }
        // Takes off the comma after the last argument. For CIRCLE x(), y(), 5 with the elements 10
        // and 20 the text is now "10,20,5".
        text.pop_back();
        // Must live until draw_one has returned, because it is what makes the scanner read this
        // shape's text.
        const ScannerGuard one_shape(common::BytesToText(text));
        draw_one();
    }
}

void DrawOneOrMany(const char* keyword, void (*draw_one)())
{
    // Only the first argument decides. An array further on, after a plain number, does not start a
    // series.
    if (IsArrayArgumentNext())
        DrawWithArrayArguments(keyword, draw_one);
    else if (RequireDisplay())
        draw_one();
}

struct CurvePoint {
    double x;
    double y;
};

// By repeated interpolation, which needs no binomial coefficients.
CurvePoint PointOnCurve(std::vector<CurvePoint> points, double t)
{
    // Each pass replaces the points by those between neighbours, one fewer each time. At t = 0.5,
    // x values of 0, 10 and 20 become 5 and 15, then 10. The vector is a copy, so the controls
    // survive, and it must hold at least one point.
    for (; points.size() > 1; points.pop_back()) {
        for (size_t i = 0; i + 1 < points.size(); ++i)
            points[i] = {std::lerp(points[i].x, points[i + 1].x, t), std::lerp(points[i].y, points[i + 1].y, t)};
    }
    return points.front();
}

void DrawBezier(const std::vector<CurvePoint>& controls, Pixel colour)
{
    const auto [left, right] = std::ranges::minmax(controls, {}, &CurvePoint::x);
    const auto [top, bottom] = std::ranges::minmax(controls, {}, &CurvePoint::y);
    const int64_t diagonal = ToCoordinate(std::trunc(std::hypot(right.x - left.x, bottom.y - top.y)));
    // Three steps for each pixel of the diagonal of the controls' bounding box: 300 by 400 gives
    // 500 and so 1500 steps. The limits keep tiny curves round and bound the work on huge ones.
    const int64_t steps = std::clamp<int64_t>(3 * diagonal, 10, 2000);

    std::optional<Vertex> previous;
    for (int64_t step = 0; step <= steps; ++step) {
        const CurvePoint point = PointOnCurve(controls, static_cast<double>(step) / steps);
        const Vertex next{ToCoordinate(point.x), ToCoordinate(point.y)};
        // The first step joins the point to itself, which plots a single dot. Later ones join
        // neighbours, so steps more than a pixel apart leave no gap.
        DrawLine(DrawingPicture(), previous.value_or(next), next, colour);
        previous = next;
    }
}

} // namespace

void StmtPixel()
{
    DrawOneOrMany("PIXEL", DrawOnePixel);
}

void StmtLine()
{
    DrawOneOrMany("LINE", DrawOneLine);
}

void StmtBox()
{
    DrawOneOrMany("BOX", DrawOneBox);
}

void StmtRbox()
{
    DrawOneOrMany("RBOX", DrawOneRoundedBox);
}

void StmtCircle()
{
    DrawOneOrMany("CIRCLE", DrawOneCircle);
}

void StmtTriangle()
{
    DrawOneOrMany("TRIANGLE", DrawOneTriangle);
}

// ARC x, y, r1, [r2], a1, a2 [, c]
void StmtArc()
{
    constexpr std::string_view kUsage = "Use ARC x, y, r1, [r2], a1, a2 [, c]";
    Vertex centre;
    int64_t first;
    if (!RequireDisplay() || !ScanLeadingCoordinates({&centre.x, &centre.y, &first}, kUsage) ||
        !ExpectCommaOrError(kUsage))
        return;
    // An empty r2, as in ARC x, y, r1, , a1, a2, repeats the first radius and gives a ring one
    // pixel thick.
    const int64_t second = PeekChar() == ',' ? first : EvalCoordinate();
    ReadComma(kUsage);
    const double start = EvalNumber();
    ReadComma(kUsage);
    const double end = EvalNumber();
    Paint paint;
    // The two radii may come in either order; DrawArc needs the smaller one first.
    if (ScanOptionalCoordinates({&paint.line}) && ExpectStatementEnd())
        DrawArc(DrawingPicture(), centre, std::min(first, second), std::max(first, second), start, end, paint.Line());
}

// POLYGON n, xarray%(), yarray%() [, bordercolour [, fillcolour]]
void StmtPolygon()
{
    constexpr std::string_view kUsage = "Use POLYGON n, xarray%(), yarray%() [, bordercolour [, fillcolour]]";
    constexpr int64_t kMaxPoints = 100'000;
    int64_t wanted;
    if (!RequireDisplay() || !ScanLeadingCoordinates({&wanted}) || !ExpectCommaOrError(kUsage))
        return;
    const ArrayRef xs = ScanArrayArgument();
    const ArrayRef ys = ExpectCommaOrError(kUsage) ? ScanArrayArgument() : ArrayRef();
    Paint paint;
    if (!paint.Scan() || !Require(wanted >= 3, "POLYGON needs 3 or more points"))
        return;

    // All the points beyond the arrays are (0, 0), so one of them stands for the rest.
    const int64_t count = std::min(wanted, std::max(xs.Count(), ys.Count()) + 1);
    // Tested after the reduction: a million points over arrays of 5 elements come to 6 vertices
    // and pass.
    if (!Require(count <= kMaxPoints, kNotEnoughMemory))
        return;
    std::vector<Vertex> vertices;
    // If one array is shorter than the other, its missing coordinates count as 0.
    for (int64_t i = 0; i < count; ++i)
        vertices.push_back({ToCoordinate(FindArrayElementVar(xs, i)), ToCoordinate(FindArrayElementVar(ys, i))});
    PaintPolygon(vertices, paint);
}

// BEZIER x(), y() [, n] [, colour]
void StmtBezier()
{
    constexpr int64_t kMaxControls = 16;
    if (!RequireDisplay())
        return;
    const ArrayRef xs = ScanNumericArray();
    const ArrayRef ys = ExpectCommaOrError("Use BEZIER x(), y() [, n] [, colour]") ? ScanNumericArray() : ArrayRef();
    if (ErrorPending() || !Require(xs.Count() == ys.Count(), "Array dimensions do not match"))
        return;
    // Without n the curve uses every element. A given n may only pick a leading part of the
    // arrays, with at least 2 points.
    int64_t count = xs.Count();
    if (ScanOptionalCommaInt(count))
        RaiseUnless(count >= 2 && count <= xs.Count(), kOutOfBounds);
    Paint paint;
    // Empty arrays end here without an error, since DrawBezier needs at least one control point.
    if (!ScanOptionalCoordinates({&paint.line}) || !ExpectStatementEnd() ||
        !Require(count <= kMaxControls, "BEZIER: 16 points at most") || count == 0)
        return;

    std::vector<CurvePoint> controls;
    for (int64_t i = 0; i < count; ++i)
        controls.push_back({xs.NumberAt(i), ys.NumberAt(i)});
    DrawBezier(controls, paint.Line());
}

// FILL x, y, colour [, border]
void StmtFill()
{
    if (!RequireDisplay())
        return;
    // FloodFill reads the seed's pixel before it tests any bounds, so both coordinates are limited
    // to the display first.
    const int64_t x = EvalIntInRange(0, g_DisplayState.Width - 1);
    ReadComma("Syntax");
    const int64_t y = EvalIntInRange(0, g_DisplayState.Height - 1);
    int64_t colour, border = 0;
    ScanCoordinates({&colour}, "Syntax");
    // Whether a border was given is kept apart from its value, because 0 is itself a valid border
    // colour.
    const bool bordered = ScanOptionalCommaInt(border);
    if (ExpectStatementEnd())
        FloodFill(DrawingPicture(), {x, y}, ColourToScreenRgb(colour),
                  bordered ? std::optional(ColourToScreenRgb(border)) : std::nullopt);
}

} // namespace host
