// The flood fill. It reads and writes whole rows and runs, since on a panel each transfer costs more than its pixels.
#include "firmware/graphics/scratch.h"
#include "firmware/graphics/shapes/shapes.h"

namespace fw {
namespace {

class SeedStack {
public:
    bool IsEmpty() const { return count_ == 0; }

    void Push(int x, int y)
    {
        if (count_ == seeds_.size()) {
            const std::span<Seed> larger = TakeScratch<Seed>(2 * count_);
            std::ranges::copy(seeds_, larger.begin());
            ReleaseScratch(seeds_);
            seeds_ = larger;
        }
        seeds_[count_++] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }

    Point Pop()
    {
        const Seed seed = seeds_[--count_];
        return {seed.x, seed.y};
    }

private:
    struct Seed {
        int16_t x;
        int16_t y;
    };

    std::span<Seed> seeds_ = TakeScratch<Seed>(256);
    size_t count_ = 0;
};

class Flood {
public:
    // With `stops_at_reference` the flood covers everything but that colour, otherwise only that colour.
    Flood(int colour, int reference, bool stops_at_reference)
        : colour_(colour), reference_(reference), stops_at_reference_(stops_at_reference)
    {
    }

    void SpreadFrom(int x, int y)
    {
        seeds_.Push(x, y);
        while (!seeds_.IsEmpty()) {
            const Point seed = seeds_.Pop();
            LoadRow(seed.y);
            if (!IsOpen(seed.x))
                continue;
            const Rect run = PaintRun(seed);
            if (seed.y > 0)
                PlantSeeds(run.Row(seed.y - 1));
            if (seed.y < VRes - 1)
                PlantSeeds(run.Row(seed.y + 1));
        }
    }

private:
    void LoadRow(int y)
    {
        if (y != loaded_row_)
            ReadRect(DisplayArea().Row(y), row_.data());
        loaded_row_ = y;
    }

    size_t BitOf(int x) const { return static_cast<size_t>(loaded_row_) * HRes + x; }

    // Whether the flood has still to cover a pixel of the loaded row.
    bool IsOpen(int x) const
    {
        const bool visited = visited_[BitOf(x) / 8] >> BitOf(x) % 8 & 1;
        return !visited && (LoadPixel(row_.data(), x) == reference_) != stops_at_reference_;
    }

    Rect PaintRun(Point seed)
    {
        Rect run = {seed.x, seed.y, seed.x, seed.y};
        while (run.left > 0 && IsOpen(run.left - 1))
            --run.left;
        while (run.right < HRes - 1 && IsOpen(run.right + 1))
            ++run.right;
        for (int x = run.left; x <= run.right; ++x) {
            StorePixel(row_.data(), x, colour_);
            visited_[BitOf(x) / 8] |= 1 << BitOf(x) % 8;
        }
        WriteRect(run, &row_[run.left * kBytesPerPixel]);
        return run;
    }

    void PlantSeeds(const Rect& span)
    {
        LoadRow(span.top);
        for (int x = span.left; x <= span.right; ++x) {
            if (IsOpen(x) && (x == span.left || !IsOpen(x - 1)))
                seeds_.Push(x, span.top);
        }
    }

    int colour_;
    int reference_;
    bool stops_at_reference_;
    SeedStack seeds_;
    std::span<uint8_t> row_ = TakeScratch<uint8_t>(HRes * kBytesPerPixel);
    std::span<uint8_t> visited_ = TakeScratch<uint8_t>((HRes * VRes + 7) / 8);
    int loaded_row_ = -1;
};

// Displays keep fewer bits than they are given, each in its own way. Trying the colour on one pixel tells how.
int ColourAsReadBack(int colour, int x, int y)
{
    const int original = GetPixel(x, y);
    DrawPixel(x, y, colour);
    const int reduced = GetPixel(x, y);
    DrawPixel(x, y, original);
    return reduced;
}

} // namespace

void floodfill(int x, int y, int colour, int border)
{
    if (colour == kNoColour || !DisplayArea().Contains(x, y))
        return;
    const int seed_colour = GetPixel(x, y);
    if (border != kNoColour)
        Flood(colour, ColourAsReadBack(border, x, y), true).SpreadFrom(x, y);
    else if (seed_colour != colour)
        Flood(colour, seed_colour, false).SpreadFrom(x, y);
}

} // namespace fw
