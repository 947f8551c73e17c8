// CAMERA OPEN | TEST | REGISTER | CHANGE | CAPTURE JPEG | CAPTURE | CLOSE: an OmniVision camera with an 8-bit parallel
// pixel bus, set up over SCCB on the system I2C bus and read by polling its clock, line and frame signals.
#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "firmware/devices/buses/i2c_bus.h"
#include "firmware/editions/edition.h"
#include "firmware/devices/camera/camera_tables.h"
#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pwm/slices.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/subcommands.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/timers.h"

namespace fw {
namespace {

// Brings up a camera sensor over I2C and samples its parallel bus in software. OPEN checks and
// claims the pins, fills the one shared Camera record, resets and identifies the sensor, loads its
// register tables and waits until its clock, line and frame signals move. CAPTURE and CHANGE take
// a raw two-byte-per-pixel frame through CaptureFrame; CAPTURE JPEG switches the sensor to
// compressed output, collects bytes up to the end marker and switches back to preview. The bus
// helpers need the record's address, so it has to be filled before the first register access.
enum CameraKind : int { kOV7670 = 0, kOV2640 = 1, kOV5640 = 2 };
// Indexed by CameraKind, so the order must match the enum.
constexpr uint8_t kAddresses[] = {0x21, 0x30, 0x3C};
// A number of polls, not a time. It bounds the waits that have no deadline, so a dead signal
// cannot hang the capture while interrupts are off.
constexpr int64_t kPollBudget = 40'000'000;
// The longest wait for a frame to begin, and in a JPEG capture the limit for the blank stretches
// too.
constexpr uint64_t kFrameLimitUs = 8'000'000;

// Pins are zero while closed, and xclk alone decides whether the camera is open. The GPIO numbers
// of the three timing signals are stored beside the pins so that the sampling loops need no
// lookup.
struct Camera {
    uint8_t xclk, pclk, href, vsync, reset, d0;
    unsigned pclk_gp, href_gp, vsync_gp;
    int width = 160, height = 120;
    int kind = kOV7670;
    uint8_t address = 0x21;
    int channel = -1, slice = -1;
};

constinit Camera camera{};

bool IsOpen()
{
    return camera.xclk != 0;
}

void RequireOpen()
{
    if (!IsOpen())
        error("Camera not open");
}

// Releases whatever pins the record names and then zeroes them, so it does nothing harmful on a
// closed camera and can serve both as the reset step and as the way out of a bus failure.
void cameraclose()
{
    for (const uint8_t pin : {camera.pclk, camera.href, camera.vsync, camera.reset}) {
        if (pin)
            ExtCfg(pin, PinMode::Off);
    }
    if (camera.d0) {
        // Only D0 is stored; the other seven data lines are the GPIOs that follow it.
        for (unsigned gp = GpioOf(camera.d0); gp < GpioOf(camera.d0) + 8; ++gp)
            ExtCfg(PINMAP[gp], PinMode::Off);
    }
    if (camera.xclk)
        ExtCfg(camera.xclk, PinMode::Off);
    camera.xclk = camera.d0 = camera.vsync = camera.href = camera.pclk = camera.reset = 0;
    camera.channel = camera.slice = -1;
}

// Closes first, because error does not return; the pins are then free for another OPEN.
[[noreturn]] void I2cFailure()
{
    cameraclose();
    error("I2C failure");
}

void sccb_write(uint8_t reg, uint8_t value)
{
    const uint8_t bytes[] = {reg, value};
    if (GeneralSend(camera.address, 2, bytes, false) != kI2cOk)
        I2cFailure();
    // A 1 ms pause follows every register write before the next bus access.
    uSec(1000);
}

void sccb_write16(uint16_t reg, uint8_t value)
{
    // The OV5640 has 16-bit register numbers, sent high byte first.
    const uint8_t bytes[] = {static_cast<uint8_t>(reg >> 8), static_cast<uint8_t>(reg & 0xFF), value};
    if (GeneralSend(camera.address, 3, bytes, false) != kI2cOk)
        I2cFailure();
    uSec(1000);
}

// Reads in two transfers: the register number goes out, then one byte comes in after a pause.
int readregister(uint8_t reg)
{
    if (GeneralSend(camera.address, 1, &reg, false) != kI2cOk)
        I2cFailure();
    uSec(1000);
    uint8_t value = 0;
    GeneralReceive(camera.address, 1, &value, false);
    uSec(1000);
    return value;
}

int readregister16(uint16_t reg)
{
    const uint8_t bytes[] = {static_cast<uint8_t>(reg >> 8), static_cast<uint8_t>(reg & 0xFF)};
    if (GeneralSend(camera.address, 2, bytes, false) != kI2cOk)
        I2cFailure();
    uSec(1000);
    uint8_t value = 0;
    GeneralReceive(camera.address, 1, &value, false);
    uSec(1000);
    return value;
}

// Writes a register and reads it back, so a setting that did not take is reported at once. It
// suits only registers that return what was written.
void ov7670_set(uint8_t reg, uint8_t value)
{
    const uint8_t bytes[] = {reg, value};
    if (GeneralSend(camera.address, 2, bytes, false) != kI2cOk)
        I2cFailure();
    // This one write is not read back, and it gets half a second in place of 1 ms.
    if (reg == 0x12 && value == 0x80) {
        uSec(500'000);
        return;
    }
    uSec(1000);
    if (readregister(reg) != value)
        error("Camera Config Failure");
    uSec(1000);
}

void load_camera_regs(const CameraRegister* table, bool verify)
{
    // A table ends only where both register and value match the end entry, so an entry sharing
    // just one of them is still written.
    for (; table->reg != kTableEnd.reg || table->value != kTableEnd.value; ++table)
        verify ? ov7670_set(table->reg, table->value) : sccb_write(table->reg, table->value);
}

// The short OV7670 lists end at a register number above 0xC9.
void load_short_list(const CameraRegister* list)
{
    for (; list->reg <= 0xC9; ++list)
        sccb_write(list->reg, list->value);
}

void load_camera_regs16(const CameraRegister16* table)
{
    // Here the register number alone marks the end, whatever the value beside it.
    for (; table->reg != kTable16End.reg; ++table)
        sccb_write16(table->reg, table->value);
}

// Works out the colour matrix for a saturation step. For s = 2, b is 6 * 32 = 192, register 0x52
// gets 51 and 0x53 gets 141; s = -4 brings all the scaled entries to 0. From s = 4 on, b would
// wrap round to 0.
void saturation(int s)
{
    const auto b = static_cast<uint8_t>(((s + 4) * 32) & 0xFF);
    const CameraRegister matrix[] = {{0x4F, b},
                                     {0x50, b},
                                     {0x51, 0},
                                     {0x52, static_cast<uint8_t>(s * 17 / 2 + 34)},
                                     {0x53, static_cast<uint8_t>(s * 47 / 2 + 94)},
                                     {0x54, b},
                                     {0x58, 0x9E}};
    for (const CameraRegister& entry : matrix)
        ov7670_set(entry.reg, entry.value);
}

// Start line and start column of the sensor's window, then the value for the top two bits of
// register 0x32 and the value for register 0xA2.
struct Window {
    int v, h, e, p;
};
constexpr Window kWindows[] = {{9, 162, 2, 2}, {10, 174, 4, 2}, {11, 186, 2, 2}, {12, 210, 0, 2}, {15, 252, 3, 2}};

// Sets scaling and window for size step s, an index into kWindows from 0 to 4. For s = 2, 0x3E
// gets 0x1A, 0x72 gets 0x22 and 0x73 gets 0xF2.
void OV7670_set_size(int s)
{
    const Window w = kWindows[s];
    ov7670_set(0x0C, s == 0 ? 0 : s == 4 ? 0x0C : 0x04);
    ov7670_set(0x3E, s == 0 ? 0 : static_cast<uint8_t>(s + 0x18));
    ov7670_set(0x72, static_cast<uint8_t>(std::min(s, 3) * 0x11));
    ov7670_set(0x73, s == 0 ? 8 : static_cast<uint8_t>((s - 16) & 0xFF));
    // Keeps bit 7 of both registers, which is where OV7670_test_pattern puts the chosen pattern.
    for (const uint8_t reg : {uint8_t{0x70}, uint8_t{0x71}})
        ov7670_set(reg, static_cast<uint8_t>((readregister(reg) & 0x80) | (s == 4 ? 0x40 : 0x20)));
    // The window is 640 columns wide and wraps at 784. For s = 2 the start is 186 and the stop 826
    // - 784 = 42.
    const int stop = (w.h + 640) % 784;
    ov7670_set(0x17, static_cast<uint8_t>(w.h / 8));
    ov7670_set(0x18, static_cast<uint8_t>(stop / 8));
    // Start and stop are split: the upper bits went into 0x17 and 0x18, and the lower three of
    // each meet here. For s = 2 that is 2 * 64 + 2 * 8 + 2 = 146.
    ov7670_set(0x32, static_cast<uint8_t>(w.e * 64 + (stop & 7) * 8 + (w.h & 7)));
    ov7670_set(0x19, static_cast<uint8_t>(w.v / 4));
    ov7670_set(0x1A, static_cast<uint8_t>(((w.v + 480) / 4) & 0xFF));
    // The lines are split in the same way with two low bits each: for s = 2, start 11 and stop 491
    // both leave 3, giving 3 * 4 + 3 = 15.
    ov7670_set(0x03, static_cast<uint8_t>(((w.v + 480) & 3) * 4 + (w.v & 3)));
    ov7670_set(0xA2, static_cast<uint8_t>(w.p));
}

// ---- The pixel bus ----

uint32_t qln_cam_rd(GpioBank bank)
{
    return bank == GpioBank::Low ? qln_sio_in() : qln_sio_hi_in();
}

bool LevelOf(unsigned gp)
{
    // Each bank holds 32 GPIOs, so GPIO 40 is bit 8 of the high one.
    return qln_cam_rd(gp < 32 ? GpioBank::Low : GpioBank::High) >> (gp % 32) & 1;
}

// False when the line keeps the level past the deadline or the poll budget.
bool WaitWhile(unsigned gp, bool level, uint64_t deadline, int64_t& budget)
{
    // The level is tested before the limits, so a line that has already changed succeeds even with
    // the budget used up. The budget is a reference, so several waits can draw on the same one.
    while (LevelOf(gp) == level) {
        if (--budget < 0 || time_us_64() > deadline)
            return false;
    }
    return true;
}

// Fills the buffer with one frame and returns 0, or a negative code that camera_timeout turns into
// a message. It raises no error itself, since CaptureFrame calls it with interrupts off.
int capture(uint8_t* buffer)
{
    const uint64_t start = time_us_64();
    int64_t budget = INT64_MAX;
    // Waiting out a high VSYNC and then a low one finds the rising edge, so sampling starts with a
    // new frame and not in the middle of one.
    if (!WaitWhile(camera.vsync_gp, true, start + kFrameLimitUs, budget))
        return -1;
    if (!WaitWhile(camera.vsync_gp, false, start + kFrameLimitUs, budget))
        return -2;
    const uint64_t never = UINT64_MAX;
    int64_t href_budget = kPollBudget;
    if (!WaitWhile(camera.href_gp, false, never, href_budget))
        return -3;
    const unsigned d0 = GpioOf(camera.d0);
    const GpioBank data_bank = d0 < 32 ? GpioBank::Low : GpioBank::High;
    const int line_bytes = camera.width * 2;
    uint8_t* row = buffer;
    for (int line = 0; line < camera.height; ++line) {
        // One budget covers the clock edges of a whole line, not one edge.
        int64_t pclk_budget = kPollBudget;
        for (int i = 0; i < line_bytes; ++i) {
            // A byte is read once the clock has gone high; waiting for it to fall again keeps the
            // same byte from being read twice.
            if (!WaitWhile(camera.pclk_gp, false, never, pclk_budget))
                return -4;
            // One read takes all eight data lines at the same moment, which is why they must lie
            // in one bank.
            const uint32_t bank = qln_cam_rd(data_bank);
            if (!WaitWhile(camera.pclk_gp, true, never, pclk_budget))
                return -4;
            row[i] = static_cast<uint8_t>(bank >> (d0 % 32));
        }
        int64_t line_budget = kPollBudget;
        if (!WaitWhile(camera.href_gp, true, never, line_budget))
            return -3;
        // After the last line no further line is awaited, because HREF may then stay low until the
        // next frame.
        if (line + 1 < camera.height && !WaitWhile(camera.href_gp, false, never, line_budget))
            return -3;
        // The first line is overwritten by the second, so the last row keeps its zeros.
        if (line > 0)
            row += line_bytes;
    }
    return 0;
}

[[noreturn]] void camera_timeout(int code)
{
    // Each error call leaves the function, so no case runs into the next; the default is -4.
    switch (code) {
    case -1: error("Camera timeout - VSYNC stuck high (polarity?)");
    case -2: error("Camera timeout - no VSYNC pulse (sensor not streaming?)");
    case -3: error("Camera timeout - no HREF after frame start");
    default: error("Camera timeout - PCLK stalled (clock divider?)");
    }
}

// The buffer is temporary memory of two bytes per pixel: 38,400 bytes at 160 x 120 and 153,600 at
// 320 x 240.
uint8_t* CaptureFrame()
{
    auto* buffer = static_cast<uint8_t*>(GetTempMemory(camera.width * camera.height * 2));
    // An interrupt during the capture could cost a clock edge and shift every byte after it.
    // Interrupts come back before a timeout is raised, as error would otherwise leave them off.
    const uint32_t saved = save_and_disable_interrupts();
    const int result = capture(buffer);
    restore_interrupts(saved);
    if (result != 0)
        camera_timeout(result);
    return buffer;
}

struct Placement {
    int scale = 1, x = 0, y = 0;
};

// Reads scale, x and y from the given argument on; what is left out keeps 1, 0, 0. The callers
// have already refused an x without a y.
Placement ReadPlacement(const Arguments& args, int first)
{
    Placement at;
    // The largest scale is the one that still fits across: a width of 160 on 320 columns allows 2.
    // A panel narrower than the picture still allows 1.
    if (args.Has(first))
        at.scale = static_cast<int>(args.Int(first, 1, std::max(1, HRes / camera.width)));
    if (args.size() > first + 1) {
        at.x = static_cast<int>(args.Int(first + 1, 0, HRes - 1));
        at.y = static_cast<int>(args.Int(first + 2, 0, VRes - 1));
    }
    return at;
}

// One camera line of three-byte pixels, each repeated `scale` times across and down, clipped at the panel's edges.
void DrawLine(const uint8_t* pixels, int line, const Placement& at)
{
    // Clipping on the right only shortens the row, and the extra pixels at its end are not used:
    // 160 pixels at x = 300 on 320 columns leave 20.
    const int width = std::min(camera.width * at.scale, HRes - at.x);
    for (int dy = 0; dy < at.scale; ++dy) {
        const int y = at.y + line * at.scale + dy;
        // Rows below this one are off the panel too, so the rest can be skipped.
        if (y >= VRes)
            return;
        DrawBuffer(at.x, y, at.x + width - 1, y, pixels);
    }
}

void RequireColourDisplay()
{
    const int type = Option.DISPLAY_TYPE;
    if (HRes == 0 || IsI2cPanel(type) || IsSpiMonoPanel(type))
        error("CAMERA CAPTURE needs a display with at least RGB565 colour");
}

// ---- The forms ----

// OPEN [OV2640 | OV5640 | OV7670 [,]] xclk, pclk, href, vsync, reset, d0 [, QVGA | QQVGA]
void CameraOpen(Text text)
{
    int kind = kOV7670;
    constexpr std::pair<const char*, int> kKinds[] = {{"OV2640", kOV2640}, {"OV5640", kOV5640}, {"OV7670", kOV7670}};
    for (const auto& [name, value] : kKinds) {
        if (const Text rest = checkstring(text, name)) {
            kind = value;
            text = SkipSpaces(rest);
            // The comma after the camera's name is optional.
            if (*text == ',')
                text = SkipSpaces(text + 1);
            break;
        }
    }
    const Arguments args(text, 13);
    // size() counts the values without their commas: six pins and perhaps the resolution.
    if (args.size() != 6 && args.size() != 7)
        SyntaxError();
    int width = 160, height = 120;
    // The two larger sensors run their preview at 320 x 240 whatever the seventh argument says;
    // only the OV7670 looks at it.
    if (kind != kOV7670) {
        width = 320;
        height = 240;
    } else if (args.size() == 7) {
        if (args.Is(6, "QVGA"))
            width = 320, height = 240;
        else if (!args.Is(6, "QQVGA"))
            error("Invalid resolution");
    }
    if constexpr (!kEdition.is_rp2350) {
        if (kind != kOV7670)
            error("The OV2640 and OV5640 are only supported on RP2350");
        if (width == 320)
            error("QVGA (320x240) is only supported on RP2350");
    }
    if (!HasSystemI2c())
        error("SYSTEM I2C not configured");
    if (IsOpen())
        error("Camera already open");

    // All pins are checked before the first is configured, so an error here leaves the pins and
    // the camera record as they were.
    uint8_t pins[6];
    for (int i = 0; i < 6; ++i) {
        const int pin = getpinarg(args[i]);
        if (!PinIs(pin, PinMode::Off))
            StandardError(Err::PinInUse, pin, pin);
        pins[i] = static_cast<uint8_t>(pin);
    }
    const unsigned d0_gp = GpioOf(pins[5]);
    for (unsigned gp = d0_gp; gp < d0_gp + 8; ++gp) {
        // The range test must come first, since D0 near the top of the map would put the later
        // lines past the end of PINMAP.
        if (gp >= PINMAP.size() || IsInvalidPin(PINMAP[gp]))
            StandardError(Err::InvalidPin);
        if (!PinIs(PINMAP[gp], PinMode::Off))
            StandardError(Err::PinInUse, PINMAP[gp], PINMAP[gp]);
    }
    // From here the camera counts as open: the bus helpers have their address, and cameraclose
    // knows which pins to release.
    camera = {pins[0], pins[1], pins[2], pins[3], pins[4], pins[5], GpioOf(pins[1]), GpioOf(pins[2]), GpioOf(pins[3]),
              width,   height,  kind,    kAddresses[kind], -1, -1};
    // D0 at bit 24 of a bank still fits, using bits 24 to 31; at 25 the last line would fall into
    // the next bank and out of the single read.
    if (d0_gp % 32 > 24)
        error("Camera data pins D0..D7 must not cross the GPIO 32 boundary");

    // The OV7670 is given a 12 MHz square wave on XCLK. For the other two the pin is only made an
    // output.
    if (kind == kOV7670)
        setpwm(camera.xclk, camera.channel, camera.slice, 12'000'000, 50);
    else
        ExtCfg(camera.xclk, PinMode::DigitalOut);
    ExtCfg(camera.xclk, kReservedForFunction);
    for (const uint8_t pin : {camera.pclk, camera.href, camera.vsync}) {
        ExtCfg(pin, PinMode::DigitalIn);
        ExtCfg(pin, kReservedForFunction);
    }
    // The level is set before the pin becomes an output, so the reset line does not dip low on the
    // way.
    PinSetBit(camera.reset, PinOp::High);
    ExtCfg(camera.reset, PinMode::DigitalOut, 1);
    ExtCfg(camera.reset, kReservedForFunction);
    for (unsigned gp = d0_gp; gp < d0_gp + 8; ++gp) {
        ExtCfg(PINMAP[gp], PinMode::DigitalIn);
        ExtCfg(PINMAP[gp], kReservedForFunction);
    }
    uSec(1000);
    // The actual reset: low for 1 ms, then high, with 1 ms more before the first bus access.
    PinSetBit(camera.reset, PinOp::Low);
    uSec(1000);
    PinSetBit(camera.reset, PinOp::High);
    uSec(1000);

    switch (kind) {
    case kOV2640:
        sccb_write(0xFF, 1);
        sccb_write(0x12, 0x80);
        uSec(50'000);
        sccb_write(0xFF, 1);
        // A chip that answers with another number is "Camera not found"; one that does not answer
        // fails in the bus helper, which also closes the camera.
        if (readregister(0x0A) != 0x26)
            error("Camera not found");
        load_camera_regs(OV2640_QVGA, false);
        break;
    case kOV5640:
        sccb_write16(0x3103, 0x11);
        sccb_write16(0x3008, 0x82);
        uSec(20'000);
        // The identity is split over two registers, and both halves must match.
        if (readregister16(0x300A) != 0x56 || readregister16(0x300B) != 0x40)
            error("Camera not found");
        load_camera_regs16(OV5640_init);
        load_camera_regs16(OV5640_VGA_PREVIEW);
        load_camera_regs16(OV5640_RGB_QVGA);
        // The value depends on the CPU clock: 0x51 from 378,000 up, 0x81 below 315,000 and 0x71
        // between. PreviewOV5640 makes the same choice and has to stay in step with this.
        sccb_write16(0x3035, Option.CPU_Speed > 377'999 ? 0x51 : Option.CPU_Speed < 315'000 ? 0x81 : 0x71);
        if (readregister16(0x300A) != 0x56)
            error("Camera configuration failed");
        break;
    default:
        if (readregister(0x0A) != 0x76)
            error("Camera not found");
        // Only this sensor's table is read back entry by entry.
        load_camera_regs(OV7670_init, true);
        saturation(2);
        if (width == 320)
            ov7670_set(0x11, 1);
        // Step 1 halves 640 x 480 to 320 x 240, and step 2 quarters it to 160 x 120. The size must
        // agree with the record, from which the capture takes its byte and line counts.
        OV7670_set_size(width == 320 ? 1 : 2);
        ov7670_set(0x15, 2);
        break;
    }

    // One second covers all six waits. Each signal has to be seen at both levels, which shows that
    // it moves; the poll budget is too large to matter here.
    const uint64_t deadline = time_us_64() + 1'000'000;
    int64_t budget = INT64_MAX;
    if (!WaitWhile(camera.pclk_gp, false, deadline, budget) || !WaitWhile(camera.pclk_gp, true, deadline, budget))
        error("Timeout on camera PCLK signal");
    if (!WaitWhile(camera.href_gp, true, deadline, budget) || !WaitWhile(camera.href_gp, false, deadline, budget))
        error("Timeout on camera HREF signal");
    if (!WaitWhile(camera.vsync_gp, true, deadline, budget) || !WaitWhile(camera.vsync_gp, false, deadline, budget))
        error("Timeout on camera VSYNC signal");
}

// CAPTURE [scale [, x, y]]
void CameraCapture(Text text)
{
    RequireOpen();
    RequireColourDisplay();
    const Arguments args(text, 5);
    // Two values would be a scale and an x without its y.
    if (args.size() == 2)
        SyntaxError();
    const Placement at = ReadPlacement(args, 0);
    // CHANGE leaves this sensor in its other pixel format, so the list is loaded before every
    // capture.
    if (camera.kind == kOV7670)
        load_short_list(OV7670_rgb);
    const uint8_t* frame = CaptureFrame();
    // Holds one scaled line and is used again for each, so a large scale does not need memory for
    // the whole picture.
    auto* pixels = static_cast<uint8_t*>(GetTempMemory(camera.width * at.scale * kBytesPerPixel));
    for (int line = 0; line < camera.height; ++line) {
        const uint8_t* source = frame + line * camera.width * 2;
        for (int x = 0; x < camera.width; ++x) {
            // On the OV7670 at 320 pixels, the first pixel of a line is replaced by a copy of the
            // second.
            const int from = camera.kind == kOV7670 && camera.width == 320 && x == 0 ? 1 : x;
            const uint8_t high = source[2 * from], low = source[2 * from + 1];
            // Spreads RGB565, high byte first, to three bytes in the order blue, green, red. Pure
            // green, 0x07E0, becomes 0, 0xFC, 0, and pure red, 0xF800, becomes 0, 0, 0xF8.
            const uint8_t bgr[] = {static_cast<uint8_t>(low << 3), static_cast<uint8_t>(((high << 8 | low) >> 3) & 0xFC),
                                   static_cast<uint8_t>(high & 0xF8)};
            for (int s = 0; s < at.scale; ++s)
                std::copy_n(bgr, 3, pixels + (x * at.scale + s) * kBytesPerPixel);
        }
        DrawLine(pixels, line, at);
    }
}

// CHANGE image%(), change! [, scale [, x, y]]
void CameraChange(Text text)
{
    const Arguments args(text, 9);
    // Two values only measure, three also draw at a scale and five add the position; four would
    // leave x without its y.
    if (args.size() != 2 && args.size() != 3 && args.size() != 5)
        SyntaxError();
    RequireOpen();
    const IntegerArray image = parseintegerarray(args[0]);
    const int pixels_count = camera.width * camera.height;
    // The array is used as plain bytes, one per pixel and eight to an integer, so 160 x 120 needs
    // 2,400 elements and 320 x 240 needs 9,600.
    if (image.count < pixels_count / 8)
        error("Array too small");
    const Variable change = FindWritable(args[1], kTypeNumber);
    if (!change.IsFloat())
        StandardError(Err::InvalidVariable);
    // A display is asked for only when something is to be drawn, so the measurement also works
    // without one.
    const bool draws = args.size() >= 3;
    Placement at;
    if (draws) {
        RequireColourDisplay();
        at = ReadPlacement(args, 2);
    }
    if (camera.kind == kOV7670)
        load_short_list(OV7670_yuv);
    const uint8_t* frame = CaptureFrame();
    auto* stored = reinterpret_cast<uint8_t*>(image.data());
    auto* pixels = draws ? static_cast<uint8_t*>(GetTempMemory(camera.width * at.scale * kBytesPerPixel)) : nullptr;
    double sum = 0;
    for (int line = 0; line < camera.height; ++line) {
        for (int x = 0; x < camera.width; ++x) {
            const int i = line * camera.width + x;
            // Only the first byte of each pixel pair, the brightness, is compared.
            const uint8_t y = frame[2 * i];
            const auto d = static_cast<uint8_t>(std::abs(stored[i] - y));
            // The new brightness replaces the old, so each call compares with the frame before it.
            // The first call compares with whatever the program left in the array.
            stored[i] = y;
            sum += d;
            // The difference goes into all three colour bytes, so still areas are black and
            // changes show as grey up to white.
            for (int s = 0; draws && s < at.scale; ++s)
                std::fill_n(pixels + (x * at.scale + s) * kBytesPerPixel, 3, d);
        }
        if (draws)
            DrawLine(pixels, line, at);
    }
    // Expressed as a percentage of the greatest possible change: if every pixel differs by 51, the
    // result is 51 / 255 * 100 = 20.
    change.SetNumber(sum / (pixels_count * 255.0) * 100);
}

// REGISTER reg, value
void CameraRegisterForm(Text text)
{
    RequireOpen();
    const Arguments args(text, 3);
    const bool wide = camera.kind == kOV5640;
    const int reg = static_cast<int>(args.Int(0, 0, wide ? 0xFFFF : 0xFF));
    const int value = static_cast<int>(args.Int(1, 0, 255));
    // Read before the write, so the message can show both values.
    const int old = wide ? readregister16(static_cast<uint16_t>(reg)) : readregister(static_cast<uint8_t>(reg));
    if (wide)
        sccb_write16(static_cast<uint16_t>(reg), static_cast<uint8_t>(value));
    else if (camera.kind == kOV2640)
        sccb_write(static_cast<uint8_t>(reg), static_cast<uint8_t>(value));
    else
        ov7670_set(static_cast<uint8_t>(reg), static_cast<uint8_t>(value));
    KXPrintf("Register &H%X was &H%X now &H%X\r\n", reg, old, value);
}

// Bit 0 of the pattern is bit 7 of register 0x70, bit 1 bit 7 of register 0x71.
void OV7670_test_pattern(int n)
{
    for (const auto& [reg, bit] : {std::pair{uint8_t{0x70}, 1}, std::pair{uint8_t{0x71}, 2}}) {
        // Only bit 7 changes, and the scaling in the lower bits stays: n = 1 sets it in 0x70 and
        // clears it in 0x71, and n = 2 does the opposite.
        const int old = readregister(reg);
        sccb_write(reg, static_cast<uint8_t>(n & bit ? old | 0x80 : old & 0x7F));
    }
}

// TEST n
void CameraTest(Text text)
{
    if (camera.kind != kOV7670)
        error("TEST not supported on this camera");
    OV7670_test_pattern(static_cast<int>(getint(text, 0, 3)));
}

// Closing a camera that is not open is no error.
void CameraCloseForm(Text text)
{
    checkend(text);
    cameraclose();
}

const IoResetStep kReset{IoResetStage::Camera, cameraclose};

// ---- JPEG pictures, from the OV2640 and OV5640 ----

struct JpegSize {
    const char* word;
    int width, height;
    // Multiplied by 1, 2 or 4 for HIGH, MEDIUM or LOW; a larger result means a lower quality.
    int quality_base;
    // The most compressed bytes the capture will take. A picture that does not end within them has
    // no end marker and is refused.
    int buffer_bytes;
    const CameraRegister* window; // the OV2640's
};

// The first row of each table is the size used when the statement names none, so VGA has to stay
// first.
constexpr JpegSize kOV2640Sizes[] = {
    {"VGA", 640, 480, 2, 65'536, OV2640_640x480_JPEG},      {"SVGA", 800, 600, 2, 98'304, OV2640_800x600_JPEG},
    {"XGA", 1024, 768, 4, 131'072, OV2640_1024x768_JPEG},   {"SXGA", 1280, 1024, 5, 163'840, OV2640_1280x1024_JPEG},
    {"UXGA", 1600, 1200, 8, 204'800, OV2640_1600x1200_JPEG},
};
constexpr JpegSize kOV5640Sizes[] = {
    {"VGA", 640, 480, 4, 65'536, nullptr},      {"XGA", 1024, 768, 6, 98'304, nullptr},
    {"SXGA", 1280, 960, 8, 131'072, nullptr},   {"UXGA", 1600, 1200, 10, 153'600, nullptr},
    {"QXGA", 2048, 1536, 14, 153'600, nullptr}, {"5MP", 2592, 1944, 30, 153'600, nullptr},
};

// Collects the bytes of one compressed frame and returns how many came, 0 if no frame began. The
// length is not known in advance, so the loop ends at the end marker, the end of the frame, a full
// buffer or a stalled clock; the caller then looks for a whole picture in what arrived.
int capture_jpeg(uint8_t* buffer, int size)
{
    const uint64_t start = time_us_64();
    int64_t budget = INT64_MAX;
    if (!WaitWhile(camera.vsync_gp, true, start + kFrameLimitUs, budget) ||
        !WaitWhile(camera.vsync_gp, false, start + kFrameLimitUs, budget))
        return 0;
    const unsigned d0 = GpioOf(camera.d0);
    int count = 0;
    int64_t pclk_budget = kPollBudget;
    while (count < size) {
        if (!WaitWhile(camera.pclk_gp, false, UINT64_MAX, pclk_budget))
            break;
        // Data and HREF are both read while the clock is high, so HREF tells whether this byte
        // counts.
        const uint32_t bank = qln_cam_rd(d0 < 32 ? GpioBank::Low : GpioBank::High);
        const bool href = LevelOf(camera.href_gp);
        // The capture began as VSYNC rose, so a low level means that the frame is over.
        if (!LevelOf(camera.vsync_gp))
            break;
        if (href) {
            buffer[count++] = static_cast<uint8_t>(bank >> (d0 % 32));
            // 0xFF 0xD9 is JPEG's end-of-image marker, and nothing after it is needed.
            if (count >= 2 && buffer[count - 2] == 0xFF && buffer[count - 1] == 0xD9)
                break;
        } else if (time_us_64() - start > kFrameLimitUs) {
            break;
        }
        if (!WaitWhile(camera.pclk_gp, true, UINT64_MAX, pclk_budget))
            break;
    }
    return count;
}

void PreviewOV5640()
{
    load_camera_regs16(OV5640_init);
    load_camera_regs16(OV5640_VGA_PREVIEW);
    load_camera_regs16(OV5640_RGB_QVGA);
    sccb_write16(0x3035, Option.CPU_Speed > 377'999 ? 0x51 : Option.CPU_Speed < 315'000 ? 0x81 : 0x71);
}

void SetUpOV2640Jpeg(const JpegSize& size, int quality)
{
    sccb_write(0xFF, 1);
    // These three values are read before the tables are loaded and written back after them, so the
    // picture is taken with the settings the preview was using.
    const int saved[] = {readregister(0x00), readregister(0x10), readregister(0x45)};
    load_camera_regs(OV2640_JPEG_INIT, false);
    load_camera_regs(OV2640_YUV422, false);
    load_camera_regs(OV2640_JPEG, false);
    sccb_write(0xFF, 1);
    sccb_write(0x15, 0);
    load_camera_regs(size.window, false);
    sccb_write(0xFF, 1);
    sccb_write(0x13, 0xE0);
    sccb_write(0x00, static_cast<uint8_t>(saved[0]));
    sccb_write(0x10, static_cast<uint8_t>(saved[1]));
    sccb_write(0x45, static_cast<uint8_t>(saved[2]));
    sccb_write(0xFF, 0);
    // Register 0xFF was set to 0 just before, unlike for the writes above, and the quality has to
    // follow that.
    sccb_write(0xD3, 0x10);
    sccb_write(0x44, static_cast<uint8_t>(quality));
    uSec(50'000);
}

void SetUpOV5640Jpeg(const JpegSize& size, int quality)
{
    int saved[6];
    // Registers 0x3400 to 0x3405 are carried over from the preview, since the tables below start
    // again from the initial state.
    for (int i = 0; i < 6; ++i)
        saved[i] = readregister16(static_cast<uint16_t>(0x3400 + i));
    load_camera_regs16(OV5640_init);
    load_camera_regs16(OV5640_JPEG_QSXGA);
    load_camera_regs16(OV5640_JPEG_scale);
    // Width and height each go into two registers, high byte first: 2592 is 0x0A20, sent as 0x0A
    // and 0x20.
    sccb_write16(0x3808, static_cast<uint8_t>(size.width >> 8));
    sccb_write16(0x3809, static_cast<uint8_t>(size.width & 0xFF));
    sccb_write16(0x380A, static_cast<uint8_t>(size.height >> 8));
    sccb_write16(0x380B, static_cast<uint8_t>(size.height & 0xFF));
    sccb_write16(0x4407, static_cast<uint8_t>(quality));
    sccb_write16(0x4740, 1);
    sccb_write16(0x3035, 0x81);
    sccb_write16(0x3406, 1);
    // The saved values go in last, so the tables cannot overwrite them.
    for (int i = 0; i < 6; ++i)
        sccb_write16(static_cast<uint16_t>(0x3400 + i), static_cast<uint8_t>(saved[i]));
    if (readregister16(0x300A) != 0x56)
        error("Camera configuration failed");
    uSec(100'000);
}

} // namespace

// CAPTURE JPEG file [, resolution [, quality]]
//
// The picture is taken into temporary memory, which every error gives back, and the file is opened only once a whole
// picture is there, so a failed capture leaves an existing file as it was.
void CameraCaptureJpeg(Text text)
{
    if constexpr (!kEdition.is_rp2350)
        SyntaxError();
    RequireOpen();
    if (camera.kind == kOV7670)
        error("JPEG capture requires the OV2640 or OV5640");
    const Arguments args(text, 5);
    if (args.size() < 1 || args.size() > 3 || !args.Has(0))
        error("Filename [, resolution [, quality]] expected");
    const std::span<const JpegSize> sizes =
        camera.kind == kOV2640 ? std::span<const JpegSize>(kOV2640Sizes) : std::span<const JpegSize>(kOV5640Sizes);
    const JpegSize* size = &sizes[0];
    if (args.Has(1)) {
        // Set to null so that a word matching no row is noticed. An empty argument never gets here
        // and keeps the first row.
        size = nullptr;
        for (const JpegSize& row : sizes) {
            if (args.Is(1, row.word))
                size = &row;
        }
        if (!size)
            error(camera.kind == kOV2640 ? "Resolution must be VGA, SVGA, XGA, SXGA or UXGA"
                                         : "Resolution must be VGA, XGA, SXGA, UXGA, QXGA or 5MP");
    }
    // MEDIUM, when the statement does not say.
    int factor = 2;
    if (args.Has(2)) {
        if (args.Is(2, "HIGH"))
            factor = 1;
        else if (args.Is(2, "LOW"))
            factor = 4;
        else if (!args.Is(2, "MEDIUM"))
            error("Quality must be HIGH, MEDIUM or LOW");
    }
    int quality = size->quality_base * factor;
    // The OV5640's value is held at 40: 5MP at MEDIUM would be 30 * 2 = 60, while at HIGH it stays
    // 30.
    if (camera.kind == kOV5640)
        quality = std::min(quality, 40);
    char* name = args.FileName(0);
    // A dot anywhere in the name counts as an extension. Otherwise five bytes are added, four for
    // ".jpg" and one for the closing zero.
    if (!std::strchr(name, '.')) {
        char* with_extension = static_cast<char*>(GetTempMemory(std::strlen(name) + 5));
        std::strcpy(with_extension, name);
        std::strcat(with_extension, ".jpg");
        name = with_extension;
    }

    // Taken before the sensor is switched, so running out of memory leaves the preview running.
    auto* buffer = static_cast<uint8_t*>(GetTempMainMemory(size->buffer_bytes));
    if (camera.kind == kOV2640)
        SetUpOV2640Jpeg(*size, quality);
    else
        SetUpOV5640Jpeg(*size, quality);
    const uint32_t saved = save_and_disable_interrupts();
    const int count = capture_jpeg(buffer, size->buffer_bytes);
    restore_interrupts(saved);
    // The preview is restored before the result is judged, so CAPTURE and CHANGE still find their
    // format after a failed picture.
    if (camera.kind == kOV2640) {
        sccb_write(0xFF, 1);
        sccb_write(0x12, 0x80);
        uSec(50'000);
        load_camera_regs(OV2640_QVGA, false);
    } else {
        PreviewOV5640();
    }

    int first = -1, last = -1;
    // Looks for JPEG's start marker, 0xFF 0xD8, and drops any bytes before it. With fewer than two
    // bytes the loop does not run.
    for (int i = 0; i + 1 < count; ++i) {
        if (buffer[i] == 0xFF && buffer[i + 1] == 0xD8) {
            first = i;
            break;
        }
    }
    // Searches back from the end for the last end marker; `last` is the position just after it. A
    // start at 4 and an end marker at 1000 give last = 1002 and a file of 998 bytes.
    for (int i = count - 2; first >= 0 && i > first; --i) {
        if (buffer[i] == 0xFF && buffer[i + 1] == 0xD9) {
            last = i + 2;
            break;
        }
    }
    if (first < 0 || last < 0)
        error("No JPEG frame captured");
    const int fnbr = OpenOnFreeNumber(name, FileMode::Output);
    if (fnbr == 0)
        return;
    FilePutData(buffer + first, fnbr, static_cast<uint32_t>(last - first));
    FileClose(fnbr);
}

namespace {

} // namespace

void cmd_camera()
{
    // CAPTURE JPEG stands before CAPTURE, which is the beginning of it; tried in the other order,
    // JPEG would be taken for a scale.
    static constexpr Subcommand kForms[] = {
        {"OPEN", CameraOpen},       {"TEST", CameraTest},       {"REGISTER", CameraRegisterForm},
        {"CHANGE", CameraChange},   {"CAPTURE JPEG", CameraCaptureJpeg},
        {"CAPTURE", CameraCapture}, {"CLOSE", CameraCloseForm},
    };
    DispatchSubcommand(cmdline, kForms);
}

} // namespace fw

using namespace fw;

// Returns 1 and fills seven integers for an open camera, or returns 0 and leaves the array alone.
// A null pointer just asks whether it is open. The order is PCLK, HREF, VSYNC and D0 as GPIO
// numbers, then width, height and kind.
int qln_camera_state(int* out7)
{
    if (!camera.xclk || !camera.pclk || !camera.d0)
        return 0;
    if (out7) {
        const int values[] = {static_cast<int>(camera.pclk_gp), static_cast<int>(camera.href_gp),
                              static_cast<int>(camera.vsync_gp), static_cast<int>(GpioOf(camera.d0)),
                              camera.width, camera.height, camera.kind};
        std::copy(std::begin(values), std::end(values), out7);
    }
    return 1;
}
