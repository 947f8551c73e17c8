// The camera's picture is the host's latest (RGB565, up to 320 x 240), scaled to the capture size, or one of the
// sensor's test patterns. One byte of the pixel bus lasts eight input reads, and PCLK is high in the second half.
#include "firmware/sim/pin_devices/camera_model.h"

#include <algorithm>
#include <array>

#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/hooks.h"

namespace fw {

// Plays a camera into the GPIO input reads. The host leaves pictures in s_new through
// qln_camera_frame; qln_cam_apply, run as a pin-read overlay, moves s_tick on, works out from it
// the place in the frame, and lays the data, PCLK, HREF and VSYNC levels over the value read. At a
// frame's start it copies a newer picture to s_cur, from which DataByte makes the bytes as the
// registers written through qln_cam_xfer demand. s_lock guards the hand-over of pictures.
constinit std::atomic<bool> qln_cam_on = false;

namespace {

constexpr int kMaxWidth = 320;
constexpr int kMaxHeight = 240;

enum Register : uint8_t {
    kPid = 0x0A,
    kVer = 0x0B,
    kCom7 = 0x12,  // bit 7 reset, bit 2 RGB output
    kCom10 = 0x15, // bit 1 VSYNC negative, bit 3 HREF reversed, bit 4 PCLK reversed, bit 5 no PCLK in blanking
    kMidh = 0x1C,
    kMidl = 0x1D,
    kMvfp = 0x1E, // bit 5 mirror, bit 4 vertical flip
    kTestX = 0x70,
    kTestY = 0x71,
};

// Rows are packed at the picture's own width, not at kMaxWidth. A sequence of 0 means that no
// picture has come yet.
struct Picture {
    int width = 0;
    int height = 0;
    int sequence = 0;
    std::array<uint16_t, kMaxWidth * kMaxHeight> pixels{};
};

constinit std::array<uint8_t, 256> s_reg{};
// The register that the last write selected; reads use it and do not move it on.
constinit uint8_t s_ptr = 0;
constinit Picture s_new{};
constinit Picture s_cur{};
constinit std::atomic_flag s_lock{};
constinit uint64_t s_tick = 0;
constinit uint64_t s_frame = 0;

struct Rgb {
    int r, g, b;
};
constexpr Rgb kBars[] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                         {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};

void PowerOnRegisters()
{
    s_reg.fill(0);
    const std::pair<uint8_t, uint8_t> values[] = {{0x01, 0x80}, {0x02, 0x80}, {kPid, 0x76}, {kVer, 0x73},
                                                  {0x11, 0x80}, {kMidh, 0x7F}, {kMidl, 0xA2}, {0x40, 0xC0},
                                                  {kTestX, 0x3A}, {kTestY, 0x35}};
    for (const auto& [reg, value] : values)
        s_reg[reg] = value;
}

bool Bit(uint8_t reg, int bit)
{
    return s_reg[reg] >> bit & 1;
}

Rgb PixelAt(int x, int y, int w, int h)
{
    const int pattern = Bit(kTestY, 7) << 1 | Bit(kTestX, 7);
    switch (pattern) {
    case 1: {
        const int level = 1 << (x % 8);
        return {level, level, level};
    }
    case 2: return kBars[x * 8 / w];
    case 3: {
        const Rgb c = kBars[x * 8 / w];
        // Fades from the bar's colour at the top towards 128 at the bottom: for v = 255 and h =
        // 240, row 120 gives (15360 + 30600) / 240 = 191.
        const auto fade = [&](int v) { return (y * 128 + (h - y) * v) / h; };
        return {fade(c.r), fade(c.g), fade(c.b)};
    }
    default: break;
    }
    if (s_cur.sequence == 0)
        return {128, 128, 128};
    // A clear bit is what reverses the axis here. With w = 160 and a picture 320 wide, x = 0 reads
    // column 159 * 320 / 160 = 318 while the mirror bit is clear, and column 0 when it is set.
    const int row = (Bit(kMvfp, 4) ? y : h - 1 - y) * s_cur.height / h;
    const int column = (Bit(kMvfp, 5) ? x : w - 1 - x) * s_cur.width / w;
    const uint16_t v = s_cur.pixels[row * s_cur.width + column];
    return {(v >> 11) << 3, (v >> 5 & 0x3F) << 2, (v & 0x1F) << 3};
}

uint8_t DataByte(int x, int y, int k, int w, int h)
{
    const Rgb c = PixelAt(x, y, w, h);
    if (Bit(kCom7, 2)) {
        const int v = (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3;
        return static_cast<uint8_t>(k == 0 ? v >> 8 : v & 0xFF);
    }
    const auto clamp = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    // Without RGB output the first byte of a pixel is its luma and the second a chroma value, blue
    // difference for even x and red difference for odd x. Pure red gives luma 76, then 85 or 255.
    if (k == 0)
        return clamp((299 * c.r + 587 * c.g + 114 * c.b) / 1000);
    if (x % 2 == 0)
        return clamp((-169 * c.r - 331 * c.g + 500 * c.b) / 1000 + 128);
    return clamp((500 * c.r - 419 * c.g - 81 * c.b) / 1000 + 128);
}

void TakeNewPicture()
{
    // The sequence is compared first, so that the lock is not taken for nothing. If the host holds
    // it, the old picture stays for another frame rather than making the firmware's read wait.
    if (s_new.sequence == s_cur.sequence || s_lock.test_and_set(std::memory_order_acquire))
        return;
    s_cur.width = s_new.width;
    s_cur.height = s_new.height;
    s_cur.sequence = s_new.sequence;
    std::copy_n(s_new.pixels.begin(), s_new.width * s_new.height, s_cur.pixels.begin());
    s_lock.clear(std::memory_order_release);
}

void qln_cam_apply(GpioBank bank, uint32_t& value)
{
    int setup[7];
    // Leaving here keeps the value as it was and the camera's time standing still. The size limit
    // matches the largest picture the host can deliver.
    if (!qln_cam_on || !qln_camera_state(setup) || setup[6] != 0 || setup[4] > kMaxWidth || setup[5] > kMaxHeight)
        return;
    const int pclk_gp = setup[0], href_gp = setup[1], vsync_gp = setup[2], d0_gp = setup[3];
    const int w = setup[4], h = setup[5];

    const uint64_t t = s_tick++;
    const uint64_t b = t / 8;
    bool pclk = t >> 2 & 1;
    // Times from here on are in bytes. A line is g = 2 * w + 16 long, its last 16 blank. For 160 x
    // 120, f is 168 and g 336; the lines start at byte 2016 and end at 42336, and the frame is
    // 43680 bytes long.
    const uint64_t f = w + 8;
    const uint64_t g = 2 * f;
    const uint64_t frame_length = 12 * f + (h + 4) * g;
    const uint64_t frame = b / frame_length;
    const uint64_t o = b % frame_length;
    // Pictures change only between frames, so that no frame mixes two of them.
    if (frame != s_frame) {
        s_frame = frame;
        TakeNewPicture();
    }

    uint8_t data = 0;
    bool href = false;
    const uint64_t active_end = 12 * f + h * g;
    if (o >= 12 * f && o < active_end && (o - 12 * f) % g < static_cast<uint64_t>(2 * w)) {
        const int u = static_cast<int>((o - 12 * f) % g);
        const int y = static_cast<int>((o - 12 * f) / g);
        data = DataByte(u / 2, y, u % 2, w, h);
        href = true;
    } else if (Bit(kCom10, 5)) {
        // Stopped before the polarity is applied, so a reversed PCLK rests high in blanking.
        pclk = false;
    }
    href ^= Bit(kCom10, 3);
    pclk ^= Bit(kCom10, 4);
    const bool vsync = (o < 6 * f) ^ Bit(kCom10, 1);

    const int base = bank == GpioBank::Low ? 0 : 32;
    const auto put = [&](int gp, bool level) {
        // Pins of the other bank are skipped, so the eight data pins may straddle both. GPIO 35
        // becomes bit 3 of the high bank.
        if (gp >= base && gp < base + 32)
            value = (value & ~(1u << (gp - base))) | (uint32_t{level} << (gp - base));
    };
    for (int bit = 0; bit < 8; ++bit)
        put(d0_gp + bit, data >> bit & 1);
    put(pclk_gp, pclk);
    put(href_gp, href);
    put(vsync_gp, vsync);
}

void PowerOn()
{
    PowerOnRegisters();
}

const PinReadOverlay kOverlay{PinOverlayStage::Camera, qln_cam_apply};
const LifecycleHook kPowerOn{Lifecycle::PowerOn, PowerOn};

} // namespace

int qln_cam_xfer(uint8_t* bytes, size_t length, bool is_read)
{
    if (is_read) {
        std::fill_n(bytes, length, s_reg[s_ptr]);
        return static_cast<int>(length);
    }
    if (length == 0)
        return 0;
    s_ptr = bytes[0];
    if (length < 2)
        return static_cast<int>(length);
    const uint8_t value = bytes[1];
    // A reset restores the whole register set and does not store the value itself, so kCom7 reads
    // 0 afterwards. Writes to the four identification registers are dropped, though the transfer
    // still reports its full length.
    if (s_ptr == kCom7 && (value & 0x80))
        PowerOnRegisters();
    else if (s_ptr != kPid && s_ptr != kVer && s_ptr != kMidh && s_ptr != kMidl)
        s_reg[s_ptr] = value;
    return static_cast<int>(length);
}

} // namespace fw

using namespace fw;

void qln_camera(int on)
{
    // Only the change from off to on resets the registers; switching on again keeps the firmware's
    // settings.
    const bool was_on = qln_cam_on.exchange(on != 0);
    if (on && !was_on)
        PowerOnRegisters();
}

int qln_camera_frame(const uint16_t* rgb565, int w, int h)
{
    if (w < 1 || w > kMaxWidth)
        return w - 1;
    if (h < 1 || h > kMaxHeight)
        return h - 1;
    // The host waits here, unlike TakeNewPicture; the other side holds the lock just for one copy.
    while (s_lock.test_and_set(std::memory_order_acquire)) {
    }
    s_new.width = w;
    s_new.height = h;
    std::copy_n(rgb565, w * h, s_new.pixels.begin());
    // Counted up before use, so the first picture is 1 and 0 remains the mark for none. The number
    // is kept while locked, so that it belongs to this picture.
    const int sequence = ++s_new.sequence;
    s_lock.clear(std::memory_order_release);
    return sequence;
}

int qln_camera_info(int* out7)
{
    return qln_camera_state(out7);
}
