// Error diffusion: reduces a picture, row by row from the top, to the colours of a 4-, 6- or 8-bit display.
#pragma once

#include "firmware/interpreter/arguments.h"

#include <array>
#include <cstdint>
#include <span>

namespace fw {

// The dither argument of LOAD: the target (RGB121, RGB222, RGB332) in its two low bits, and 4 for Atkinson's method
// instead of Floyd and Steinberg's.
inline constexpr int kNoDither = -1;
int GetDitherMode(const Arguments& args, int n);

class Ditherer {
public:
    // `reach` is how many rows further down may get a share of the error: 1 or 2.
    Ditherer(int mode, int width, int reach);

    // The pixels are in the form of `DrawBuffer`. Does nothing for kNoDither.
    void DitherRow(uint8_t* pixels);

private:
    int mode_;
    int width_;
    int reach_;
    std::array<std::span<int16_t>, 3> errors_; // for this row and the two below it, one for each byte
};

} // namespace fw
