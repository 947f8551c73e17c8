// A multi-touch screen as a USB digitiser describes itself, and its reports: for the tests of the descriptor
// analysis and of the USB host's touch pointer.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace test {

// A multi-touch screen with report id 1: fingers of tip, in range, padding, an 8-bit id and 16-bit X and Y, then
// the contact count.
inline std::vector<uint8_t> TouchScreen(int fingers)
{
    std::vector<uint8_t> d = {0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01, 0x85, 0x01};
    const std::vector<uint8_t> finger = {
        0x09, 0x22, 0xA1, 0x02, 0x09, 0x42, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x01,
        0x81, 0x02, 0x09, 0x32, 0x81, 0x02, 0x75, 0x06, 0x95, 0x01, 0x81, 0x03, 0x09, 0x51,
        0x75, 0x08, 0x95, 0x01, 0x25, 0x0A, 0x81, 0x02, 0x05, 0x01, 0x09, 0x30, 0x26, 0xFF,
        0x0F, 0x75, 0x10, 0x95, 0x01, 0x81, 0x02, 0x09, 0x31, 0x81, 0x02, 0x05, 0x0D, 0xC0,
    };
    for (int i = 0; i < fingers; ++i)
        d.insert(d.end(), finger.begin(), finger.end());
    const std::vector<uint8_t> tail = {0x09, 0x54, 0x25, 0x0A, 0x75, 0x08, 0x95, 0x01,
                                       0x81, 0x02, 0x09, 0x55, 0xB1, 0x02, 0xC0};
    d.insert(d.end(), tail.begin(), tail.end());
    return d;
}

inline std::vector<uint8_t> TouchReport(int fingers, int count, std::initializer_list<std::array<int, 3>> contacts)
{
    std::vector<uint8_t> r(1 + 6 * fingers + 1);
    r[0] = 1;
    int i = 0;
    for (const auto& [id, x, y] : contacts) {
        uint8_t* f = &r[1 + 6 * i++];
        f[0] = 0x03;
        f[1] = uint8_t(id);
        f[2] = uint8_t(x), f[3] = uint8_t(x >> 8);
        f[4] = uint8_t(y), f[5] = uint8_t(y >> 8);
    }
    r.back() = uint8_t(count);
    return r;
}

} // namespace test
