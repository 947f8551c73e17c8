// TURTLE: relative moves and turns with a pen, shapes at the turtle, filled outlines, a position stack and a cursor.
#include "common/graphics/turtle.h"
#include "firmware/graphics/colours.h"
#include "firmware/graphics/shapes/pattern_fills.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/turtle.h"
#include "firmware/interpreter/basic.h"

#include <new>

namespace fw {
namespace {

int ToInt(int64_t value)
{
    // Half the int range leaves room to subtract any two results: 1073741823 less -1073741824 is
    // 2147483647, which still fits.
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN / 2, INT32_MAX / 2));
}

// The display through the driver, with the pixels under the cursor kept on the heap.
class DisplaySink {
public:
    static constexpr int kWedgeFirstSideWidth = 1;

    int Width() const { return HRes; }
    int Height() const { return VRes; }
    void Clear() { ClearScreen(0); }
    void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int width, int colour)
    {
        DrawLine(ToInt(x1), ToInt(y1), ToInt(x2), ToInt(y2), width, colour);
    }
    void Plot(int64_t x, int64_t y, int colour)
    {
        // Tested at 64 bits, before the casts, so a far-off position cannot wrap round into the
        // display.
        if (x >= 0 && x < HRes && y >= 0 && y < VRes)
            DrawPixel(static_cast<int>(x), static_cast<int>(y), colour);
    }
    void FillBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int colour)
    {
        // The corners may come in either order. A box wholly outside is dropped here, before
        // clamping could bring its corners to the display's edge.
        if (std::max(x1, x2) >= 0 && std::min(x1, x2) < HRes && std::max(y1, y2) >= 0 && std::min(y1, y2) < VRes)
            FillRect(ClampToDisplay(ToInt(x1), ToInt(y1), ToInt(x2), ToInt(y2)), colour);
    }
    void FillPolygon(std::span<const common::Vertex> corners, int colour, int pattern)
    {
        fill_polygon_pattern(corners, colour, pattern);
    }
    void Disc(int64_t x, int64_t y, int64_t radius, int colour)
    {
        // The border width is 0 and the fill has the same colour, whereas Ring draws a border of 1
        // and no inside.
        if (radius > 0)
            DrawCircle(ToInt(x), ToInt(y), ToInt(radius), 0, colour, colour, 1.0);
    }
    void Ring(int64_t x, int64_t y, int64_t radius, int colour)
    {
        if (radius > 0)
            DrawCircle(ToInt(x), ToInt(y), ToInt(radius), 1, colour, -1, 1.0);
    }
    bool SaveUnder(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
    {
        // There is one buffer, so an earlier one is freed before the next is taken. This also
        // means that nothing is kept when the display cannot be read.
        ForgetUnder();
        if (!CanReadDisplay())
            return false;
        box_ = Rect::Between(ToInt(x1), ToInt(y1), ToInt(x2), ToInt(y2));
        // The edges of the box belong to it, hence the + 1: columns 0 to 9 are ten pixels. The
        // buffer stays allocated until ForgetUnder.
        saved_ = static_cast<uint8_t*>(
            GetMemory(int64_t{box_.right - box_.left + 1} * (box_.bottom - box_.top + 1) * kBytesPerPixel));
        ReadRect(box_, saved_);
        return true;
    }
    bool RestoreUnder()
    {
        // With nothing saved there is nothing to put back, and the result only tells whether the
        // display can be read at all.
        if (!saved_)
            return CanReadDisplay();
        WriteRect(box_, saved_);
        ForgetUnder();
        return true;
    }
    void ForgetUnder()
    {
        if (saved_)
            FreeMemory(saved_);
        saved_ = nullptr;
    }
    // After the heap was wiped.
    void Forget() { saved_ = nullptr; }

private:
    // Null means that no pixels are held. The memory belongs to the interpreter's heap, so this
    // pointer must be dropped whenever the heap is wiped.
    uint8_t* saved_ = nullptr;
    Rect box_{};
};

using TurtleState = common::TurtleState<float>;
using Turtle = common::Turtle<float, DisplaySink>;

// Null until the first TURTLE statement. The state then lasts from one statement to the next,
// until turtle_free or ForgetTurtle.
TurtleState* turtle = nullptr;
DisplaySink sink;

float Number(Text text)
{
    return static_cast<float>(getnumber(text));
}

// The numbers of a command that takes exactly `count` of them.
Arguments Exactly(Text text, int count)
{
    Arguments args(text, count);
    if (args.size() != count)
        SyntaxError();
    return args;
}

// Turns the false result of a turtle method into a BASIC error.
void RequireFinite(bool ok)
{
    if (!ok)
        StandardError(Err::NumberOutOfBounds);
}

void Run(common::TurtleCommand command, Text text)
{
    using enum common::TurtleCommand;
    // Made anew for each command: what has to last is in the state and the sink. Changes made
    // through t are therefore seen by pen, as when the cursor is drawn in its new colour.
    Turtle pen(*turtle, sink);
    TurtleState& t = *turtle;
    // At least 2, so that the radius range from 2 to half_width is not empty on a very narrow
    // display.
    const int64_t half_width = std::max(HRes / 2, 2);
    switch (command) {
    case Forward:
    case Back: {
        const float distance = Number(text);
        pen.TurtleForward(command == Forward ? distance : -distance);
        return;
    }
    case Right:
    case Left: {
        // Without an angle the turn is a right angle.
        const float angle = AtStatementEnd(text) ? 90.0f : Number(text);
        RequireFinite(pen.Turn(command == Right ? angle : -angle));
        return;
    }
    case PenUp:
    case PenDown:
        checkend(text);
        t.pen_down = command == PenDown;
        return;
    case PenColour: t.pen_colour = static_cast<int>(getint(text, 0, 0xFFFFFF)); return;
    case FillColour:
        t.fill_colour = static_cast<int>(getint(text, 0, 0xFFFFFF));
        // Choosing a colour also switches filling on. NoFill switches it off again and keeps the
        // colour.
        t.fill_on = true;
        return;
    case CursorColour:
        t.cursor_colour = static_cast<int>(getint(text, 0, 0xFFFFFF));
        pen.TurtleDrawCursor();
        return;
    case PenWidth: t.pen_width = static_cast<int>(getint(text, 1, 50)); return;
    case SetXY: {
        const Arguments args = Exactly(text, 2);
        // Read first on its own, so that x is evaluated before y.
        const auto x = static_cast<float>(args.Number(0));
        pen.TurtleMoveTo(x, static_cast<float>(args.Number(1)));
        return;
    }
    case SetX: pen.TurtleMoveTo(Number(text), t.y); return;
    case SetY: pen.TurtleMoveTo(t.x, Number(text)); return;
    case SetHeading: RequireFinite(pen.SetHeading(Number(text))); return;
    case Home:
        checkend(text);
        pen.TurtleMoveTo(static_cast<float>(HRes / 2), static_cast<float>(VRes / 2));
        return;
    case Reset: pen.TurtleReset(!AtStatementEnd(text) && getint(text, 0, 1) == 1); return;
    case ArcLeft:
    case ArcRight:
    case Arc: {
        const Arguments args = Exactly(text, 2);
        const auto radius = static_cast<float>(args.Number(0));
        const auto angle = static_cast<float>(args.Number(1));
        // Only ArcRight changes the sign, so Arc does the same as ArcLeft.
        RequireFinite(pen.TurtleArc(radius, command == ArcRight ? -angle : angle));
        return;
    }
    case Bezier: {
        const Arguments args = Exactly(text, 6);
        float v[6];
        for (int i = 0; i < 6; ++i)
            v[i] = static_cast<float>(args.Number(i));
        pen.TurtleBezier(v[0], v[1], v[2], v[3], v[4], v[5]);
        return;
    }
    case Circle: pen.Circle(getint(text, 2, half_width)); return;
    case Dot: pen.Dot(AtStatementEnd(text) ? 5 : getint(text, 1, half_width)); return;
    case FilledCircle:
        // With nothing to draw the radius is not even read.
        if (t.fill_on || t.pen_down)
            pen.FilledCircle(getint(text, 2, half_width));
        return;
    case FilledRectangle:
    case AngledRectangle: {
        const Arguments args = Exactly(text, 2);
        if (command == FilledRectangle) {
            const int64_t width = args.Int(0, 1, HRes);
            pen.FilledRectangle(width, args.Int(1, 1, VRes));
        } else {
            // The height is read before the width here, so it is the one reported when both are
            // out of range.
            const int64_t height = args.Int(1, 1, VRes);
            pen.TurtleRotatedRect(static_cast<float>(args.Int(0, 1, HRes)), static_cast<float>(height));
        }
        return;
    }
    case Wedge: {
        const Arguments args = Exactly(text, 3);
        const auto radius = static_cast<float>(args.Number(0));
        const auto start = static_cast<float>(args.Number(1));
        pen.TurtleWedge(radius, start, static_cast<float>(args.Number(2)));
        return;
    }
    case FillPattern:
        // 32 is solid, as 0 is.
        t.fill_pattern = static_cast<int>(getint(text, 0, 32) % 32);
        return;
    case NoFill:
        checkend(text);
        t.fill_on = false;
        return;
    case BeginFill:
        checkend(text);
        pen.BeginFill();
        return;
    case EndFill:
        checkend(text);
        pen.TurtleEndFill();
        return;
    case Push:
        checkend(text);
        pen.Push();
        return;
    case Pop:
        checkend(text);
        pen.Pop();
        return;
    case ShowTurtle:
    case HideTurtle:
        checkend(text);
        pen.ShowCursor(command == ShowTurtle);
        return;
    case CursorSize:
        // The new size takes effect at once, because the cursor is drawn again straight away.
        t.cursor_size = static_cast<int>(getint(text, 5, 50));
        pen.TurtleDrawCursor();
        return;
    case Stamp:
        checkend(text);
        pen.TurtleStamp();
        return;
    }
}

} // namespace

// For a heap that is still valid: gives back the saved pixels and the state. It may be called
// without a turtle, and the next TURTLE statement starts afresh.
void turtle_free()
{
    if (turtle) {
        sink.ForgetUnder();
        FreeMemory(turtle);
    }
    turtle = nullptr;
}

// For a heap that has already been wiped: both pointers lead nowhere by then, so they are dropped
// and nothing is freed.
void ForgetTurtle()
{
    sink.Forget();
    turtle = nullptr;
}

// TURTLE command [arguments]
void cmd_turtle()
{
    CheckDisplay();
    if (!turtle) {
        // Built in place on the interpreter's heap, so it is released with FreeMemory, not with
        // delete. The reset then gives the new state its starting values before any command runs.
        turtle = new (GetMemory(sizeof(TurtleState))) TurtleState{};
        Turtle(*turtle, sink).TurtleReset(false);
    }
    Text rest = nullptr;
    const auto accept = [&rest](std::string_view words) {
        // checkstring gets a terminated string, which a string_view does not promise. At most 23
        // characters are copied, so the last zero always stays.
        char keyword[24] = {};
        words.copy(keyword, sizeof keyword - 1);
        rest = checkstring(cmdline, keyword);
        return rest != nullptr;
    };
    for (const common::TurtleWord& word : common::kTurtleWords) {
        // The first match in the table wins. By then the accept function has left rest pointing
        // behind the keyword, where the command's arguments start.
        if (common::AcceptTurtleAlternative(word.alternatives, accept)) {
            Run(word.command, rest);
            AutoRefresh();
            return;
        }
    }
    SyntaxError();
}

} // namespace fw
