/*
 * Turns the text arguments of the graphics statements into buffer numbers, bounded coordinates,
 * areas and surface pointers, with the constructor checking the count before the accessors read by
 * position.
 */
#include "firmware/graphics/statements/form_arguments.h"

#include "firmware/editions/edition.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/interpreter/evaluator.h"

namespace fw {

int GetBufferNumber(Text argument, int lowest)
{
    // The comparison adds 1 when a # is there to be skipped, otherwise 0.
    return static_cast<int>(getint(argument + (*argument == '#'), lowest, kHighestBufferNumber));
}

FormArguments::FormArguments(Text text, int minimum, int maximum) : Arguments(text, maximum)
{
    // A list that ends in an empty argument, such as "1,2,", is refused too.
    if (size() < minimum || (items() > 0 && !Has(size() - 1)))
        SyntaxError();
}

int FormArguments::Coordinate(int n) const
{
    constexpr int64_t kFarthest = 1 << 28;
    return static_cast<int>(std::clamp(Int(n), -kFarthest, kFarthest));
}

Rect FormArguments::AreaAt(int n) const
{
    const Point corner = PointAt(n);
    const Point size = PointAt(n + 2);
    return Rect::OfSize(corner.x, corner.y, size.x, size.y);
}

uint8_t* FormArguments::Surface(int n) const
{
    if (Is(n, "F"))
        return FrameBuf;
    if (Is(n, "L"))
        return LayerBuf;
    if (Is(n, "N"))
        return DisplayBuf;
    if (kEdition.has_video && kEdition.is_rp2350 && Is(n, "T"))
        return SecondLayer;
    if (!kEdition.has_video || !Is(n, "2"))
        SyntaxError();
    // SecondFrame pointing at the display buffer is how a missing second frame shows.
    if (SecondFrame == DisplayBuf)
        error("Frame buffer 2 not created");
    return SecondFrame;
}

uint8_t* FormArguments::MemorySurface(int n) const
{
    if (kEdition.has_panels && Is(n, "N"))
        StandardError(Err::NotAvailableOnDisplay);
    return Surface(n);
}

} // namespace fw
