// Bézier curves, evaluated in fixed point with 24 fraction bits.
#include "firmware/graphics/shapes/shapes.h"

#include <array>
#include <cmath>

namespace fw {
namespace {

constexpr int kFractionBits = 24;
constexpr int64_t kOne = int64_t{1} << kFractionBits;

// Three steps for each pixel of the control points' diagonal.
int StepCount(std::span<const Point> points)
{
    // The points must not be empty. Control points spanning 30 by 40 pixels have a diagonal of 50
    // and get 150 steps; the clamp keeps tiny curves at 10 and huge ones at 2000.
    const auto [left, right] = std::ranges::minmax(points, {}, &Point::x);
    const auto [top, bottom] = std::ranges::minmax(points, {}, &Point::y);
    const double width = static_cast<double>(right.x) - left.x;
    const double height = static_cast<double>(bottom.y) - top.y;
    return static_cast<int>(std::clamp(3 * std::floor(std::sqrt(width * width + height * height)), 10.0, 2000.0));
}

// Sums the control points by their Bernstein weights, with `t` running from 0 to kOne. At kOne
// every power of `falling` but the zeroth is 0, so the curve ends exactly on the last point.
Point PointOnCurve(std::span<const Point> points, int64_t t)
{
    const int degree = static_cast<int>(points.size()) - 1;
    std::array<int64_t, kMaxBezierPoints> rising = {kOne};
    std::array<int64_t, kMaxBezierPoints> falling = {kOne};
    for (int i = 1; i <= degree; ++i) {
        rising[i] = rising[i - 1] * t >> kFractionBits;
        falling[i] = falling[i - 1] * (kOne - t) >> kFractionBits;
    }
    // Starting at one half makes the final shift round to the nearest pixel instead of down.
    int64_t x = kOne / 2;
    int64_t y = kOne / 2;
    int64_t binomial = 1;
    for (int i = 0; i <= degree; ++i) {
        const int64_t weight = (falling[degree - i] * rising[i] >> kFractionBits) * binomial;
        x += points[i].x * weight;
        y += points[i].y * weight;
        // Multiplying before dividing keeps this exact: degree 3 gives 1, 3, 3, 1.
        binomial = binomial * (degree - i) / (i + 1);
    }
    return {static_cast<int>(x >> kFractionBits), static_cast<int>(y >> kFractionBits)};
}

// Joins the points of the curve, drawing equal one-pixel steps as one line.
class CurvePen {
public:
    CurvePen(Point start, int colour) : position_(start), colour_(colour) { DrawPixel(start.x, start.y, colour); }

    void MoveTo(Point next)
    {
        const Point step = {next.x - position_.x, next.y - position_.y};
        if (step == Point{0, 0})
            return;
        // The waiting run ends at position_, so it must be drawn before the direction or the
        // position changes.
        if (step != direction_)
            Flush();
        if (Rect{-1, -1, 1, 1}.Contains(step.x, step.y)) {
            direction_ = step;
            ++run_length_;
        } else {
            DrawLine(position_.x, position_.y, next.x, next.y, 1, colour_);
        }
        position_ = next;
    }

    void Flush()
    {
        // The pixel before the run is already drawn, so a single step needs only its end.
        if (run_length_ == 1) {
            DrawPixel(position_.x, position_.y, colour_);
        } else if (run_length_ > 1) {
            // Goes back to where the run began: three steps of (1, 0) that end at (13, 5) become a
            // line from (10, 5).
            DrawLine(position_.x - direction_.x * run_length_, position_.y - direction_.y * run_length_, position_.x,
                     position_.y, 1, colour_);
        }
        run_length_ = 0;
    }

private:
    Point position_;
    int colour_;
    Point direction_{};
    int run_length_ = 0;
};

} // namespace

void PlotBezier(std::span<const Point> points, int colour)
{
    const int steps = StepCount(points);
    CurvePen pen(points.front(), colour);
    for (int step = 1; step <= steps; ++step)
        pen.MoveTo(PointOnCurve(points, step * kOne / steps));
    // The last run is still waiting here; without this the tail of the curve would be missing.
    pen.Flush();
}

} // namespace fw
