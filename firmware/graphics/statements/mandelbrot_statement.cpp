// MANDELBROT: a view of the set that lasts from statement to statement.
#include "common/graphics/mandelbrot.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/shapes/stepping.h"
#include "firmware/interpreter/basic.h"

namespace fw {
namespace {

// In the iteration's fixed point, which wraps.
struct View {
    int32_t centre_real;
    int32_t centre_imaginary;
    int32_t scale; // of one pixel; 0 until the first use
    int iteration_limit;
};

View view;

void mb_reset(Text = nullptr)
{
    const double scale = common::kMandelbrotOne * std::max(3.5 / HRes, 3.0 / VRes);
    view = {-common::kMandelbrotOne / 2, 0, std::max(TruncateToInt(scale), 1), 64};
}

void mb_draw()
{
    for (int y = 0; y < VRes; ++y) {
        const int32_t imaginary = view.centre_imaginary + view.scale * (y - VRes / 2);
        for (int x = 0; x < HRes; ++x) {
            const int32_t real = view.centre_real + view.scale * (x - HRes / 2);
            DrawPixel(x, y, common::MandelbrotColour(real, imaginary, view.iteration_limit));
        }
        CheckAbort();
    }
    AutoRefresh();
}

void MoveCentre(int64_t dx, int64_t dy)
{
    view.centre_real += view.scale * static_cast<int32_t>(dx);
    view.centre_imaginary += view.scale * static_cast<int32_t>(dy);
    mb_draw();
}

// MANDELBROT [DRAW] [iteration limit]
void Draw(Text text)
{
    if (!AtStatementEnd(text))
        view.iteration_limit = static_cast<int>(getint(text, 1, 10000));
    mb_draw();
}

// MANDELBROT PAN dx, dy
void Pan(Text text)
{
    const Arguments args(text, 2);
    const int64_t dx = args.Int(0);
    MoveCentre(dx, args.Int(1));
}

// MANDELBROT ZOOM factor
void Zoom(Text text)
{
    const double factor = getnumber(text);
    if (!(factor > 0))
        error("Zoom factor must be > 0");
    view.scale = std::max(TruncateToInt(view.scale / factor), 1);
    mb_draw();
}

// MANDELBROT CENTRE x, y
void Centre(Text text)
{
    const Arguments args(text, 2);
    const int64_t x = args.Int(0, 0, HRes - 1);
    MoveCentre(x - HRes / 2, args.Int(1, 0, VRes - 1) - VRes / 2);
}

} // namespace

void cmd_mandelbrot()
{
    static constexpr Subcommand kForms[] = {{"DRAW", Draw},     {"PAN", Pan},       {"ZOOM", Zoom},
                                            {"CENTRE", Centre}, {"CENTER", Centre}, {"RESET", mb_reset}};
    CheckDisplay();
    if (view.scale == 0)
        mb_reset();
    if (!TrySubcommand(cmdline, kForms))
        Draw(cmdline);
}

} // namespace fw
