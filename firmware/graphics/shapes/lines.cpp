// Straight lines of any width, and anti-aliased ones.
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/shapes/stepping.h"

#include <cmath>
#include <utility>

namespace fw {
namespace {

// Collects neighbouring pixels of one row or column, so that each short run costs one rectangle.
class PixelRun {
public:
    explicit PixelRun(int colour) : colour_(colour) {}

    void DrawBuffered(Point pixel)
    {
        if (length_ == kLongestRun || (length_ > 0 && !ContinuesWith(pixel)))
            Flush();
        if (length_++ == 0)
            first_ = pixel;
        last_ = pixel;
    }

    void Flush()
    {
        if (length_ == 1)
            DrawPixel(first_.x, first_.y, colour_);
        else if (length_ > 1)
            DrawRectangle(first_.x, first_.y, last_.x, last_.y, colour_);
        length_ = 0;
    }

private:
    static constexpr int kLongestRun = 6;

    bool ContinuesWith(Point pixel) const
    {
        return (pixel.x == first_.x && std::abs(pixel.y - last_.y) == 1) ||
               (pixel.y == first_.y && std::abs(pixel.x - last_.x) == 1);
    }

    int colour_;
    int length_ = 0;
    Point first_{};
    Point last_{};
};

// The steps of a walk from `from` by the unit vector (ux, uy), up to `length`, whose pixels up to `reach` away may lie
// on the display. Single precision puts the pixels of a far end up to a few hundred away from where they belong, and
// the margin allows for that.
StepRange StepsNearDisplay(Point from, float ux, float uy, int reach, float length)
{
    constexpr double kMargin = 1024;
    double low = 0;
    double high = length;
    const auto limit = [&](double start, double direction, double edge_low, double edge_high) {
        edge_low -= reach + kMargin;
        edge_high += reach + kMargin;
        if (direction == 0) {
            if (start < edge_low || start > edge_high)
                high = -1;
            return;
        }
        const double a = (edge_low - start) / direction;
        const double b = (edge_high - start) / direction;
        low = std::max(low, std::min(a, b));
        high = std::min(high, std::max(a, b));
    };
    limit(from.x, ux, 0, HRes - 1);
    limit(from.y, uy, 0, VRes - 1);
    if (high < low)
        return {0, -1};
    // A step is drawn while it does not exceed the length as a float compares them, which near 2^32 may be a hundred
    // steps beyond the length itself.
    int64_t last = static_cast<int64_t>(std::floor(high));
    while (high >= length && static_cast<float>(last + 1) <= length)
        ++last;
    while (last >= 0 && static_cast<float>(last) > length)
        --last;
    return {static_cast<int64_t>(std::floor(low)), last};
}

void DrawThinLine(Point from, Point to, int colour)
{
    PixelRun run(colour);
    WalkLine(from, to, DisplayArea(), [&](int x, int y) { run.DrawBuffered({x, y}); });
    run.Flush();
}

// Steps along the line by whole pixels and across it by quarters. Single precision is part of the result.
void DrawThickLine(Point from, Point to, int width, int colour)
{
    const auto dx = static_cast<float>(int64_t{to.x} - from.x);
    const auto dy = static_cast<float>(int64_t{to.y} - from.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) {
        DrawPixel(from.x, from.y, colour);
        return;
    }
    const float unit_x = dx / length;
    const float unit_y = dy / length;
    const float first_offset = width < 0 ? width * 0.5f : 0.0f;
    const float last_offset = width < 0 ? width * -0.5f : static_cast<float>(width);
    const StepRange steps = StepsNearDisplay(from, unit_x, unit_y, std::abs(width), length);
    for (int64_t step = steps.first; step <= steps.last; ++step) {
        const float x = from.x + step * unit_x;
        const float y = from.y + step * unit_y;
        for (float offset = first_offset; offset <= last_offset; offset += 0.25f) {
            DrawPixel(TruncateToInt(std::round(x - offset * unit_y)), TruncateToInt(std::round(y + offset * unit_x)),
                      colour);
        }
        AllowBreak(step);
    }
}

// Wu's algorithm works on a line that runs mostly along x; this turns its pixels back and blends them in.
struct SmoothPen {
    Rect window;
    bool is_steep;
    int colour;

    void drawAAPixel(int along, int across, float coverage) const
    {
        const int x = is_steep ? across : along;
        const int y = is_steep ? along : across;
        const int old = GetPixel(x, y);
        if (!window.Contains(x, y))
            return;
        const auto blend = [&](auto channel_of) {
            return static_cast<int>(channel_of(old) * (1 - coverage)) + static_cast<int>(channel_of(colour) * coverage);
        };
        DrawPixel(x, y, (colour & ~kWhite) | rgb(blend(RedOf), blend(GreenOf), blend(BlueOf)));
    }

    // One step of the line: partly covered pixels at `across` and `thickness` further, and `solid` whole ones between.
    void DrawSlice(int along, double across, int thickness, int solid, double strength) const
    {
        const int first = TruncateToInt(std::floor(across));
        const double fraction = across - std::floor(across);
        drawAAPixel(along, first, static_cast<float>((1 - fraction) * strength));
        for (int i = 1; i <= solid; ++i)
            drawAAPixel(along, first + i, 1);
        drawAAPixel(along, first + thickness, static_cast<float>(fraction * strength));
    }
};

// What moves into `second` loses its fraction.
void SwapTruncating(double& first, double& second)
{
    first = std::exchange(second, std::trunc(first));
}

} // namespace

void DrawLine(int x1, int y1, int x2, int y2, int width, int colour)
{
    if (y1 == y2 && width > 0)
        DrawRectangle(x1, y1, x2, y1 + width - 1, colour);
    else if (x1 == x2 && width > 0)
        DrawRectangle(x1, y1, x1 + width - 1, y2, colour);
    else if (width == 1 || width == -1)
        DrawThinLine({x1, y1}, {x2, y2}, colour);
    else
        DrawThickLine({x1, y1}, {x2, y2}, width, colour);
    AutoRefresh();
}

void drawAALine(double x0, double y0, double x1, double y1, int colour, int width)
{
    for (double* coordinate : {&x0, &y0, &x1, &y1}) {
        if (!(std::abs(*coordinate) < INT32_MAX))
            *coordinate = TruncateToInt(*coordinate);
    }
    const SmoothPen pen = {Rect::Between(TruncateToInt(x0), TruncateToInt(y0), TruncateToInt(x1), TruncateToInt(y1)),
                           std::abs(y1 - y0) >= std::abs(x1 - x0), colour};
    if (pen.is_steep) {
        SwapTruncating(x0, y0);
        SwapTruncating(x1, y1);
    }
    if (x0 > x1) {
        SwapTruncating(x0, x1);
        SwapTruncating(y0, y1);
    }
    const double gradient = x1 - x0 > 0 ? (y1 - y0) / (x1 - x0) : 1.0;
    // Truncation can leave a very short line with any gradient; its window is then tiny too.
    const int thickness = std::min(TruncateToInt(std::max(width, 1) * std::sqrt(1 + gradient * gradient)), 1000);

    const auto draw_end = [&](double x, double y) {
        const double column = std::round(x);
        const double top = y - (thickness - 1) * 0.5 + gradient * (column - x);
        pen.DrawSlice(TruncateToInt(column), top, thickness, thickness, 1 - (x + 0.5 - column));
        return top;
    };
    double top = draw_end(x0, y0) + gradient;
    draw_end(x1, y1);

    // Only the columns of the display can show anything; a long way to the first of them is taken in one stride.
    const int64_t first_column = std::llround(x0) + 1;
    const int64_t last_shown = (pen.is_steep ? VRes : HRes) - 1;
    const int64_t start = std::max<int64_t>(first_column, 0);
    constexpr int64_t kLongestWalk = 4096;
    if (start - first_column > kLongestWalk)
        top += static_cast<double>(start - first_column) * gradient;
    else
        for (int64_t column = first_column; column < start; ++column)
            top += gradient;
    for (int64_t column = start; column <= std::min<int64_t>(std::llround(x1), last_shown); ++column) {
        pen.DrawSlice(static_cast<int>(column), top, thickness, thickness - 1, 1);
        top += gradient;
    }
}

} // namespace fw
