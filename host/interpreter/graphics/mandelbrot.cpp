// MANDELBROT: the set in 32-bit fixed point, with a view that outlasts statements and runs.

#include "common/graphics/mandelbrot.h"
#include "host/devices/models/display/colour_modes.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/statements.h"

namespace host {
namespace {

// Draws the Mandelbrot set on the display and lets a program move through it. The view holds a
// centre, a step per pixel and an iteration count; PAN, CENTRE and ZOOM change it and then render,
// while RESET changes it without drawing. StmtMandelbrot sets up the view at its first use, once a
// display is known to exist, and the handlers rely on that when they dereference g_MandelbrotView.
struct MandelbrotView {
    int32_t centre_x = -common::kMandelbrotOne / 2;
    int32_t centre_y = 0;
    int32_t scale = 1; // from one pixel to the next
    int iterations = 64;

    // Wraps, as the board's arithmetic does.
    int32_t Moved(int32_t start, int64_t pixels) const { return WrappingAdd(start, WrappingMultiply(scale, pixels)); }
    int32_t RealAt(int64_t x) const { return Moved(centre_x, x - g_DisplayState.Width / 2); }
    int32_t ImaginaryAt(int64_t y) const { return Moved(centre_y, y - g_DisplayState.Height / 2); }
};

std::optional<MandelbrotView> g_MandelbrotView;

// The lower bound of 1 keeps neighbouring pixels on different points however far a program zooms
// in; with 0 the whole picture would be one point.
int32_t ToScale(double units)
{
    return std::clamp<int64_t>(ToCoordinate(units), 1, INT32_MAX);
}

void ResetMandelbrotView()
{
    // The larger step wins, so an area of 3.5 by 3 units fits both ways. On 320 x 240 the steps
    // are 0.0109 and 0.0125; 0.0125 shows 4 by 3 units.
    const double step = std::max(3.5 / g_DisplayState.Width, 3.0 / g_DisplayState.Height);
    // Fields not named here return to their defaults, the iteration count included.
    g_MandelbrotView = {.scale = ToScale(common::kMandelbrotOne * step)};
}

void RenderMandelbrot()
{
    const MandelbrotView view = *g_MandelbrotView;
    // When KeepDrawing says stop, the rows drawn so far remain.
    for (int y = 0; y < g_DisplayState.Height && KeepDrawing(); ++y) {
        Picture& picture = DrawingPicture();
        for (int x = 0; x < picture.Width(); ++x)
            picture.Plot(
                x, y,
                ColourToScreenRgb(common::MandelbrotColour(view.RealAt(x), view.ImaginaryAt(y), view.iterations)));
    }
}

// [DRAW] [iterations]
void Draw()
{
    const int64_t iterations = AtStatementEnd() ? g_MandelbrotView->iterations : EvalInteger();
    if (!Require(iterations >= 1 && iterations <= 10000, kOutOfBounds) || !ExpectStatementEnd())
        return;
    // Kept in the view, so later PAN, CENTRE and ZOOM render with the same count.
    g_MandelbrotView->iterations = iterations;
    RenderMandelbrot();
}

bool ScanPoint(int64_t& x, int64_t& y)
{
    return ScanLeadingCoordinates({&x, &y}, "Syntax error") && ExpectStatementEnd();
}

void CentreOnPixel(int64_t x, int64_t y)
{
    MandelbrotView& view = *g_MandelbrotView;
    view.centre_x = view.RealAt(x);
    view.centre_y = view.ImaginaryAt(y);
    RenderMandelbrot();
}

// PAN dx, dy
void Pan()
{
    // Offsets count from the middle pixel: on a width of 320, dx = 10 centres on pixel 170. Unlike
    // CENTRE, the target may lie off the display.
    if (int64_t dx, dy; ScanPoint(dx, dy))
        CentreOnPixel(g_DisplayState.Width / 2 + dx, g_DisplayState.Height / 2 + dy);
}

// CENTRE x, y
void Centre()
{
    if (int64_t x, y; ScanPoint(x, y) && Require(PictureOf(Surface::Display).Holds(x, y), kOutOfBounds))
        CentreOnPixel(x, y);
}

// ZOOM factor
void Zoom()
{
    const double factor = EvalNumber();
    if (!ExpectStatementEnd() || !Require(factor > 0, "Zoom factor must be > 0"))
        return;
    // Factors above 1 zoom in: a scale of 1000 becomes 250 with factor 4 and 2000 with factor 0.5.
    g_MandelbrotView->scale = ToScale(g_MandelbrotView->scale / factor);
    RenderMandelbrot();
}

// RESET
void Reset()
{
    if (ExpectStatementEnd())
        ResetMandelbrotView();
}

} // namespace

void StmtMandelbrot()
{
    static constexpr Subcommand kForms[] = {{"DRAW", Draw},     {"PAN", Pan},       {"ZOOM", Zoom},
                                            {"CENTRE", Centre}, {"CENTER", Centre}, {"RESET", Reset}};
    if (!RequireDisplay())
        return;
    if (!g_MandelbrotView)
        ResetMandelbrotView();
    if (!TrySubcommand(kForms))
        Draw();
}

} // namespace host
