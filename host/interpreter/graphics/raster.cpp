/*
 * Draws points, boxes, wide lines and polygons in program colours on the picture that is the
 * drawing target at the time of the call. The target is looked up and the colour converted to a
 * screen pixel in each call, so nothing is kept between calls. DrawWideLine chooses between a
 * filled box, a thin line and a sampled band, and FillPolygon fills the runs that the shared scan
 * routine hands it.
 */
#include "host/interpreter/graphics/raster.h"

#include "host/devices/models/display/colour_modes.h"
#include "host/devices/models/display/display.h"
#include "host/interpreter/graphics/shapes.h"

#include <cmath>

namespace host {
namespace {

constexpr size_t kMaxCrossings = 256;
constexpr int kPolygonPatterns = 8;

// The steps of a run from `first` that come within `reach` of `centre`: their first value and their count.
struct Steps {
    double first;
    int count;

    // Skipping whole steps keeps the samples on the grid of the full run: 0 to 1000 by 1, with
    // centre 500 and reach 200, starts at 300 and counts 401. A run that ends short of the window
    // counts 0.
    Steps(double start, double end, double step, double centre, double reach)
        : first(start + std::max(std::floor((centre - reach - start) / step), 0.0) * step),
          count(static_cast<int>(
              std::clamp((std::min(end, centre + reach) - first) / step + 1, 0.0, 2 * reach / step + 2)))
    {
    }
};

// Samples the band beside the line, but only where that comes near the picture.
void DrawBand(Picture& picture, Vertex from, Vertex to, int64_t width, Pixel colour)
{
    constexpr double kAcrossStep = 0.25;
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0)
        return;
    const double ux = dx / length;
    const double uy = dy / length;

    const double centre_x = picture.Width() / 2.0 - from.x;
    const double centre_y = picture.Height() / 2.0 - from.y;
    // Half the diagonal covers the picture at any angle, with 2 to spare: 320 x 240 gives 202.
    const double reach = std::hypot(picture.Width(), picture.Height()) / 2 + 2;
    const Steps along(0, length, 1, centre_x * ux + centre_y * uy, reach);
    // Width 3 samples 0 to 3 on one side, width -4 samples -2 to 2, and width 0 leaves a single
    // row.
    const Steps across(std::min(width / 2.0, 0.0), width < 0 ? -width / 2.0 : width, kAcrossStep,
                       centre_y * ux - centre_x * uy, reach);
    for (int i = 0; i < along.count; ++i) {
        for (int j = 0; j < across.count; ++j) {
            const double t = along.first + i;
            const double s = across.first + j * kAcrossStep;
            picture.Plot(ToCoordinate(from.x + t * ux - s * uy), ToCoordinate(from.y + t * uy + s * ux), colour);
        }
    }
}

} // namespace

void FillBoxClipped(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t colour)
{
    DrawingPicture().Fill(Area::Between(x1, y1, x2, y2), ColourToScreenRgb(colour));
}

void PlotClipped(int64_t x, int64_t y, int64_t colour)
{
    DrawingPicture().Plot(x, y, ColourToScreenRgb(colour));
}

void PlotPaletteColour(int64_t x, int64_t y, int index)
{
    PlotClipped(x, y, Rgb121PaletteColour(index));
}

void DrawWideLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t width, int64_t colour)
{
    // Straight lines grow down or to the right whichever way they are drawn: width 3 at y1 = 10
    // fills rows 10 to 12.
    if (y1 == y2 && width >= 1)
        FillBoxClipped(x1, y1, x2, y1 + width - 1, colour);
    else if (x1 == x2 && width >= 1)
        FillBoxClipped(x1, y1, x1 + width - 1, y2, colour);
    else if (std::abs(width) == 1)
        DrawLine(DrawingPicture(), {x1, y1}, {x2, y2}, ColourToScreenRgb(colour));
    else
        DrawBand(DrawingPicture(), {x1, y1}, {x2, y2}, width, ColourToScreenRgb(colour));
}

void FillPolygon(std::span<const common::Vertex> vertices, int64_t colour, int pattern)
{
    Picture& picture = DrawingPicture();
    const Pixel pixel = ColourToScreenRgb(colour);
    int64_t crossings[kMaxCrossings];
    common::ScanPolygon(vertices, 0, picture.Height() - 1, crossings, [&](int64_t x1, int64_t x2, int64_t y) {
        // Clipping first bounds the pixel loop below. The pattern goes by picture coordinates, so
        // it runs on unbroken between neighbouring polygons.
        const Area run = Area::Between(x1, y, x2, y).Within(picture.Bounds());
        if (pattern < 1 || pattern >= kPolygonPatterns)
            return picture.Fill(run, pixel);
        for (int64_t x = run.x; x < run.Right(); ++x) {
            if (common::FillPatternCovers(pattern, x, y))
                picture.Plot(x, y, pixel);
        }
    });
}

} // namespace host
