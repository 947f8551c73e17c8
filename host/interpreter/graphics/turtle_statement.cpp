// TURTLE: relative moves and turns with a pen, shapes at the turtle, filled paths, a position stack and a cursor.

#include "common/graphics/turtle.h"
#include "common/text/encoding.h"
#include "host/devices/models/display/colour_modes.h"
#include "host/devices/models/display/display.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/raster.h"
#include "host/interpreter/graphics/shapes.h"
#include "host/interpreter/graphics/statements.h"

#include <optional>

namespace host {
namespace {

// The drawing target, seen through the primitives that TURTLE shares with DRAW3D and RAY.
class TargetSink {
public:
    static constexpr int kWedgeFirstSideWidth = -1;

    int Width() const { return g_DisplayState.Width; }
    int Height() const { return g_DisplayState.Height; }
    // The corners are inclusive, hence the - 1.
    void Clear() { FillBoxClipped(0, 0, Width() - 1, Height() - 1, 0); }
    void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int width, int colour)
    {
        DrawWideLine(x1, y1, x2, y2, width, colour);
    }
    void Plot(int64_t x, int64_t y, int colour) { PlotClipped(x, y, colour); }
    void FillBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int colour) { FillBoxClipped(x1, y1, x2, y2, colour); }
    void FillPolygon(std::span<const common::Vertex> corners, int colour, int pattern)
    {
        // The host:: is needed: inside the class the plain name finds this method and not the free
        // function.
        host::FillPolygon(corners, colour, pattern);
    }
    void Disc(int64_t x, int64_t y, int64_t radius, int colour)
    {
        // A radius of 0 or less draws nothing, here and in Ring. These two convert the colour
        // themselves because the oval functions take a screen colour, while the other primitives
        // are passed the colour as it is.
        if (radius > 0)
            FillOval(DrawingPicture(), Oval::Ellipse({x, y}, radius, radius), ColourToScreenRgb(colour));
    }
    void Ring(int64_t x, int64_t y, int64_t radius, int colour)
    {
        if (radius <= 0)
            return;
        const Oval oval = Oval::Ellipse({x, y}, radius, radius);
        // The same oval serves as outer and inner edge, which leaves just the outline.
        DrawOvalRing(DrawingPicture(), oval, oval, ColourToScreenRgb(colour));
    }
    // Holds one copy at a time, so a second call replaces the first. The position comes from the
    // box that was copied, so that RestoreUnder puts the pixels back exactly where they were.
    bool SaveUnder(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
    {
        const Area box = Area::Between(x1, y1, x2, y2);
        saved_ = DrawingPicture().Copy(box);
        saved_x_ = box.x;
        saved_y_ = box.y;
        return true;
    }
    bool RestoreUnder()
    {
        if (saved_)
            DrawingPicture().Draw(*saved_, saved_x_, saved_y_);
        // Dropped once drawn, so a second restore without a new save does nothing.
        saved_.reset();
        return true;
    }
    // Gives up the copy without drawing it, for when the picture it came from no longer matters.
    void ForgetUnder() { saved_.reset(); }

private:
    std::optional<Picture> saved_;
    int64_t saved_x_ = 0;
    int64_t saved_y_ = 0;
};

using Turtle = common::Turtle<double, TargetSink>;

// The turtle's state outlives the statement: each TURTLE statement builds a short-lived Turtle
// over this record and g_Sink.
common::TurtleState<double> g_Turtle;
TargetSink g_Sink;
bool g_TurtleInitialised = false;

// Clears just what must not carry over; the other state is set by TurtleReset at the next TURTLE
// statement. The saved pixels are dropped along with the drawn mark, so that pixels of an earlier
// picture are not put back into a new one.
const RunReset kReset{[] {
    g_TurtleInitialised = false;
    g_Turtle.cursor_drawn = false;
    g_Sink.ForgetUnder();
}};

// Rows are tried in table order and the first match wins, so the order of kTurtleWords decides if
// two could match. Null means that no row fits.
const common::TurtleWord* AcceptTurtleCommand()
{
    for (const common::TurtleWord& word : common::kTurtleWords) {
        if (common::AcceptTurtleAlternative(word.alternatives, AcceptKeywords))
            return &word;
    }
    return nullptr;
}

// For an argument that another must follow. An error from the number itself is not replaced by the
// usage message. The value is returned even after an error, so callers must test ErrorPending
// before they use it.
double EvalTurtleArgThenComma(std::string_view usage)
{
    const double value = EvalNumber();
    if (!ErrorPending() && !AcceptText(","))
        SetInterpreterError("Use TURTLE " + std::string(usage));
    return value;
}

// Width and height after their own usage message.
bool ScanBoxSize(std::string_view usage, int64_t& width, int64_t& height)
{
    width = EvalIntInRange(1, g_DisplayState.Width);
    if (!ErrorPending() && !AcceptText(","))
        SetInterpreterError(usage);
    // Without this return the height would be read from text that has already failed to parse.
    if (ErrorPending())
        return false;
    height = EvalIntInRange(1, g_DisplayState.Height);
    return !ErrorPending();
}

double OptionalNumber(double absent)
{
    return AtStatementEnd() ? absent : EvalNumber();
}

// To be called after the last argument and before the first change, so that a statement with
// trailing text alters and draws nothing.
bool Done()
{
    return ExpectStatementEnd();
}

// Scans the arguments of one command, checks the end of the statement with Done, and then acts.
// Plain settings are written straight into the state, while whatever moves or draws goes through
// the Turtle. Both work on the same g_Turtle, so a field set here is seen by the next method call.
void Run(common::TurtleCommand command)
{
    using enum common::TurtleCommand;
    Turtle turtle(g_Turtle, g_Sink);
    common::TurtleState<double>& t = g_Turtle;
    // The largest radius for CIRCLE, FCIRCLE and DOT: 160 on a display 320 wide. It is at least 2
    // because a circle's radius starts there, and a smaller limit would leave an empty range.
    const int64_t half_width = std::max(g_DisplayState.Width / 2, 2);
    switch (command) {
    case Forward:
    case Back: {
        const double distance = EvalNumber();
        if (Done())
            turtle.TurtleForward(command == Forward ? distance : -distance);
        return;
    }
    case Right:
    case Left: {
        const double angle = OptionalNumber(90);
        // Left is a turn by the negative angle, and 90 degrees is used when none is given. Turn
        // reports an angle it cannot take by returning false, which becomes the error.
        if (Done())
            RaiseUnless(turtle.Turn(command == Right ? angle : -angle), kOutOfBounds);
        return;
    }
    case PenUp:
    case PenDown:
        if (Done())
            t.pen_down = command == PenDown;
        return;
    case PenColour:
    case FillColour:
    case CursorColour: {
        const int64_t colour = EvalIntInRange(0, 0xFFFFFF);
        if (!Done())
            return;
        if (command == PenColour) {
            t.pen_colour = static_cast<int>(colour);
        } else if (command == FillColour) {
            t.fill_colour = static_cast<int>(colour);
            // Choosing a fill colour also switches filling on; NoFill switches it off again and
            // leaves the colour as it was.
            t.fill_on = true;
        } else {
            t.cursor_colour = static_cast<int>(colour);
            turtle.TurtleDrawCursor(); // only where it is shown
        }
        return;
    }
    case PenWidth: {
        const int64_t width = EvalIntInRange(1, 50);
        if (Done())
            t.pen_width = static_cast<int>(width);
        return;
    }
    case SetXY: {
        const double x = EvalTurtleArgThenComma("SET XY x, y");
        if (ErrorPending())
            return;
        const double y = EvalNumber();
        if (Done())
            turtle.TurtleMoveTo(x, y);
        return;
    }
    case SetX:
    case SetY: {
        const double value = EvalNumber();
        // The other coordinate is passed on as it stands, so SET X and SET Y go through the same
        // move as SET XY.
        if (Done())
            command == SetX ? turtle.TurtleMoveTo(value, t.y) : turtle.TurtleMoveTo(t.x, value);
        return;
    }
    case SetHeading: {
        const double heading = EvalNumber();
        if (Done())
            RaiseUnless(turtle.SetHeading(heading), kOutOfBounds);
        return;
    }
    case Home:
        // Divides by 2.0 to keep the half: the middle of a display 321 wide is 160.5.
        if (Done())
            turtle.TurtleMoveTo(g_DisplayState.Width / 2.0, g_DisplayState.Height / 2.0);
        return;
    case Reset: {
        // The optional argument is 0 or 1 and says whether the cursor is shown; leaving it out
        // counts as 0.
        const int64_t show = AtStatementEnd() ? 0 : EvalIntInRange(0, 1);
        if (Done())
            turtle.TurtleReset(show == 1);
        return;
    }
    case ArcLeft:
    case ArcRight:
    case Arc: {
        const double radius = EvalTurtleArgThenComma("ARC radius, angle");
        if (ErrorPending())
            return;
        const double angle = EvalNumber();
        // Arc and ArcLeft are the same command; only ArcRight negates the angle.
        if (Done())
            RaiseUnless(turtle.TurtleArc(radius, command == ArcRight ? -angle : angle), kOutOfBounds);
        return;
    }
    case Bezier: {
        double values[6];
        // Five values are followed by a comma and the sixth is not, so it is read after the loop.
        // The loop stops at the first error, and the return below keeps the values that were not
        // filled from being used.
        for (int i = 0; i < 5 && !ErrorPending(); ++i)
            values[i] = EvalTurtleArgThenComma("BEZIER cp1, cp1angle, cp2, cp2angle, end, endangle");
        if (ErrorPending())
            return;
        values[5] = EvalNumber();
        if (Done())
            turtle.TurtleBezier(values[0], values[1], values[2], values[3], values[4], values[5]);
        return;
    }
    case Circle:
    case FilledCircle: {
        const int64_t radius = EvalIntInRange(2, half_width);
        if (!Done())
            return;
        command == Circle ? turtle.Circle(radius) : turtle.FilledCircle(radius);
        return;
    }
    case Dot: {
        // A dot may have radius 1, where circles start at 2. The default of 5 is not held to
        // half_width.
        const int64_t radius = AtStatementEnd() ? 5 : EvalIntInRange(1, half_width);
        if (Done())
            turtle.Dot(radius);
        return;
    }
    case FilledRectangle:
    case AngledRectangle: {
        int64_t width = 0, height = 0;
        if (!ScanBoxSize(command == FilledRectangle ? "Use TURTLE FRECT width, height"
                                                    : "Use TURTLE ARECT width, height",
                         width, height) ||
            !Done())
            return;
        command == FilledRectangle ? turtle.FilledRectangle(width, height)
                                   : turtle.TurtleRotatedRect(static_cast<double>(width), static_cast<double>(height));
        return;
    }
    case Wedge: {
        const double radius = EvalTurtleArgThenComma("WEDGE radius, start, end");
        // The second argument is skipped after an error in the first; the 0 is never used, because
        // the next test returns.
        const double start = ErrorPending() ? 0 : EvalTurtleArgThenComma("WEDGE radius, start, end");
        if (ErrorPending())
            return;
        const double end = EvalNumber();
        if (Done())
            turtle.TurtleWedge(radius, start, end);
        return;
    }
    case FillPattern: {
        const int64_t pattern = EvalIntInRange(0, 32);
        // 32 is accepted as another way to write pattern 0, so the stored pattern stays within 0
        // to 31.
        if (Done())
            t.fill_pattern = pattern == 32 ? 0 : static_cast<int>(pattern);
        return;
    }
    case NoFill:
        if (Done())
            t.fill_on = false;
        return;
    case BeginFill:
        if (Done())
            turtle.BeginFill();
        return;
    case EndFill:
        if (Done())
            turtle.TurtleEndFill();
        return;
    case Push:
        if (Done())
            turtle.Push();
        return;
    case Pop:
        if (Done())
            turtle.Pop();
        return;
    case ShowTurtle:
    case HideTurtle:
        if (Done())
            turtle.ShowCursor(command == ShowTurtle);
        return;
    case CursorSize: {
        const int64_t size = EvalIntInRange(5, 50);
        if (!Done())
            return;
        // The size is stored before the cursor is drawn, as the drawing takes it from the state.
        t.cursor_size = static_cast<int>(size);
        turtle.TurtleDrawCursor(); // only where it is shown
        return;
    }
    case Stamp:
        if (Done())
            turtle.TurtleStamp();
        return;
    }
}

} // namespace

void StmtTurtle()
{
    if (!Require(g_DisplayState.Width > 0 && PictureOf(Surface::Display).Exists(), kDisplayNotConfigured))
        return;
    // Copied before parsing moves on, so that the message for an unknown command can quote the
    // whole text.
    const std::u16string whole(GetRestOfStatement());
    // The first TURTLE statement after a run reset sets up the turtle, whichever command it holds.
    // This waits until the display test has passed, because the turtle works with the display's
    // size.
    if (!g_TurtleInitialised) {
        g_TurtleInitialised = true;
        Turtle(g_Turtle, g_Sink).TurtleReset(false);
    }
    if (const common::TurtleWord* word = AcceptTurtleCommand())
        Run(word->command);
    else
        SetInterpreterError("TURTLE: unknown command '" + common::ToUtf8(whole) + "'");
}

} // namespace host
