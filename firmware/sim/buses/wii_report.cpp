// The Wii controller that answers on I2C address 0x52 (sdk/i2c.cpp): the host sets its kind and the six report bytes.
#include "firmware/sim/core_api.h"
#include "firmware/sim/sdk/i2c.h"

namespace fw {
namespace {

constexpr int kNunchuck = 2;

void Store(std::initializer_list<int> bytes)
{
    int i = 0;
    for (const int byte : bytes)
        s_wii_data[i++] = static_cast<uint8_t>(byte);
}

// Sticks and accelerometer as the host's sliders give them; buttons 1 for pressed, which the report sends as 0.
void NunchuckReport(int x, int y, int ax, int ay, int az, int buttons)
{
    const int released = (buttons & 1 ? 0 : 2) | (buttons & 2 ? 0 : 1);
    Store({x, y, ax >> 2, ay >> 2, az >> 2, (az & 3) << 6 | (ay & 3) << 4 | (ax & 3) << 2 | released});
}

void ClassicReport(int lx8, int ly8, int rx8, int ry8, int lt8, int rt8, int buttons)
{
    const int lx = lx8 >> 2, ly = ly8 >> 2, rx = rx8 >> 3, ry = ry8 >> 3, lt = lt8 >> 3, rt = rt8 >> 3;
    Store({(rx >> 3 & 3) << 6 | lx, (rx >> 1 & 3) << 6 | ly, (rx & 1) << 7 | (lt >> 3 & 3) << 5 | ry,
           (lt & 7) << 5 | rt, ~(buttons << 1) & 0xFF, ~(buttons >> 7) & 0xFF});
}

} // namespace
} // namespace fw

using namespace fw;

int qln_wii(int kind, int b, int c, int d, int e, int f, int g, int buttons)
{
    if (kind == kNunchuck)
        NunchuckReport(b, c, d, e, f, buttons);
    else
        ClassicReport(b, c, d, e, f, g, buttons);
    s_wii_kind = kind;
    return s_wii_data[4] + 256 * s_wii_data[5];
}
