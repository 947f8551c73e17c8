// WII NUNCHUCK OPEN [routine] | CLOSE and WII [CLASSIC] OPEN [routine [, mask]] | CLOSE.
//
// Only one controller is open at a time. The poll sends the read command, reads the six report bytes and decodes
// them, one step every 10 ms, between statements.
#include "firmware/devices/buses/wii_controllers.h"

#include <cstring>

#include "firmware/devices/buses/i2c_bus.h"
#include "firmware/devices/pins/external_io.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/subcommands.h"
#include "firmware/system/time/routine_checks.h"
#include "firmware/system/time/timers.h"

namespace fw {

// Opens a controller with a blocking handshake, then keeps its record fresh through a small state
// machine. PollWiiControllers moves that machine on; a decoded report goes from nunbuff into
// nunstruct, and a button event sets a flag in nunfoundc that ControllerInterruptDue later hands
// out with its routine. Open itself waits for the first report to come through the same poll. The
// routine and event arrays cover six records, so drivers of other devices use them too.
constinit std::array<ControllerRecord, 6> nunstruct{};

namespace {

// Both kinds answer at this one address and share nunbuff, so Open refuses while either is open.
constexpr uint8_t kAddress = 0x52;
constexpr int kAttempts = 6;
constexpr uint32_t kPollMs = 10;
constexpr uint8_t nuninit[] = {0xF0, 0x55};
constexpr uint8_t nuninit2[] = {0xFB, 0x00};
constexpr uint8_t nunid[] = {0xFC};
constexpr uint8_t readcontroller[] = {0x00};
constexpr uint8_t kNunchuckId[] = {0xA4, 0x20, 0x00, 0x00};

// Open sets WaitingForReport, and the first decoded report moves it to Running, which ends Open's
// wait.
enum class OpenState : uint8_t { Closed, WaitingForReport, Running };
enum class PollState : uint8_t { SendCommand, ReadReport, Decode };

struct Controller {
    OpenState open;
    PollState poll;
    // Counted up elsewhere and set back to zero by PollStep, hence volatile and a reference.
    volatile uint32_t& timer;
    int record;
    const char* not_connected;
    const char* not_responding;
};

constinit std::array<uint8_t, 6> nunbuff{};
constinit std::array<InterruptRoutine, 6> nunInterruptc{};
constinit std::array<volatile bool, 6> nunfoundc{};
// The Classic's buttons after masking, as of the last report; a difference from it is an event.
constinit uint16_t buttonlast = 0;
constinit bool lastc = false, lastz = false;

constinit Controller classic{OpenState::Closed, PollState::SendCommand, ClassicTimer, kClassicRecord,
                             "Classic not connected", "Classic not responding"};
constinit Controller nunchuck{OpenState::Closed, PollState::SendCommand, NunchuckTimer, kNunchuckRecord,
                              "Nunchuck not connected", "Nunchuck not responding"};

bool WiiSend(std::span<const uint8_t> bytes)
{
    return GeneralSend(kAddress, static_cast<int>(bytes.size()), bytes.data(), false) == kI2cOk;
}

bool WiiReceive(std::span<uint8_t> bytes)
{
    return GeneralReceive(kAddress, static_cast<int>(bytes.size()), bytes.data(), false) == kI2cOk;
}

// The flag is set even without a routine, and then simply stays pending. IntSignal is called only
// when there is a routine to run.
void Signal(int record)
{
    nunfoundc[record] = true;
    if (nunInterruptc[record])
        IntSignal();
}

void nunproc()
{
    ControllerRecord& n = nunstruct[kNunchuckRecord];
    const auto& b = nunbuff;
    n.x = b[0];
    n.y = b[1];
    // Each axis has its upper eight bits in its own byte and its lowest two in byte 5. With b[2] =
    // 128 and b[5] = 0x08, ax is 128 * 4 + 2 = 514.
    n.ax = b[2] * 4 + (b[5] >> 2 & 3);
    n.ay = b[3] * 4 + (b[5] >> 4 & 3);
    n.az = b[4] * 4 + (b[5] >> 6 & 3);
    // The report holds 0 for a pressed button, so both bits are inverted.
    n.zb = !(b[5] & 1);
    n.c = !(b[5] & 2);
    // A press interrupts, a release does not.
    if ((n.c && !lastc) || (n.zb && !lastz))
        Signal(kNunchuckRecord);
    // Remembering the state makes a held button signal once, not on every report.
    lastc = n.c;
    lastz = n.zb;
}

void classicproc()
{
    ControllerRecord& c = nunstruct[kClassicRecord];
    const auto& b = nunbuff;
    c.raw = b;
    // Joins the two button bytes into 15 bits, dropping bit 0 of b[4], and inverts them so that 1
    // is pressed. All ones gives 0; b[5] = 0xFE with b[4] = 0xFF gives 0x7F7F ^ 0x7FFF = 0x80.
    c.buttons = static_cast<uint16_t>(((b[5] << 7) | (b[4] >> 1)) ^ 0x7FFF);
    const uint16_t masked = c.buttons & c.mask;
    // Unlike the Nunchuck, a release counts as well as a press, but only for buttons in the mask.
    if (masked != buttonlast)
        Signal(kClassicRecord);
    buttonlast = masked;
    // The left stick has six bits, scaled by 4; the mask removes the top two bits, which belong to
    // the right stick. A byte of 0xA0 gives 128.
    c.x = (b[0] * 4) & 0xFF;
    c.y = (b[1] * 4) & 0xFF;
    // The right stick's X is five bits spread over three bytes: two from b[0], two from b[1] and
    // one from b[2], highest first. The factor 8 brings it to 0 to 248, so b[0] = 0x80 alone gives
    // 16 * 8 = 128.
    c.rx = 8 * ((b[0] >> 6 & 3) << 3 | (b[1] >> 6 & 3) << 1 | (b[2] >> 7 & 1));
    c.ry = (b[2] * 8) & 0xFF;
    // The left trigger's upper two bits are in b[2] and its lower three in b[3].
    c.l = 8 * ((b[2] >> 5 & 3) << 3 | (b[3] >> 5 & 7));
    c.r = (b[3] * 8) & 0xF8;
}

void Decode(const Controller& controller)
{
    if (&controller == &classic)
        classicproc();
    else
        nunproc();
}

// Does at most one bus transfer or one decode per call, so a complete report takes three steps,
// about 30 ms.
void PollStep(Controller& controller)
{
    if (controller.open == OpenState::Closed || controller.timer < kPollMs)
        return;
    // Restarted before the step, so a failed transfer also waits its 10 ms before the next try.
    controller.timer = 0;
    switch (controller.poll) {
    case PollState::SendCommand:
        // A failed send leaves the state alone and is tried again at the next step.
        if (WiiSend(readcontroller))
            controller.poll = PollState::ReadReport;
        return;
    case PollState::ReadReport:
        // After a failed read the command has to be sent again, so the cycle starts over.
        controller.poll = WiiReceive(nunbuff) ? PollState::Decode : PollState::SendCommand;
        return;
    case PollState::Decode:
        Decode(controller);
        controller.poll = PollState::SendCommand;
        controller.open = OpenState::Running;
        return;
    }
}

void Open(Controller& controller, Text text)
{
    if (!HasSystemI2c())
        error("SYSTEM I2C not configured");
    if (classic.open != OpenState::Closed || nunchuck.open != OpenState::Closed)
        StandardError(Err::AlreadyOpen);
    const Arguments args(text, 3);
    ControllerRecord& record = nunstruct[controller.record];
    // Clears what an earlier use left in the record, the mask included.
    record = {};

    bool sent = false;
    // Up to six tries, with a 5 ms pause after each one, the successful one too.
    for (int i = 0; i < kAttempts && !sent; ++i) {
        sent = WiiSend(nuninit);
        uSec(5000);
    }
    if (!sent || !WiiSend(nuninit2))
        error(controller.not_connected);
    uSec(5000);
    uint8_t id[4] = {};
    bool identified = false;
    for (int i = 0; i < kAttempts && !identified; ++i) {
        WiiSend(nunid);
        uSec(5000);
        identified = WiiReceive(id);
        uSec(5000);
    }
    if (!identified)
        error("Device ID not returned");
    // Packs the ID with its first byte highest: A4 20 00 00 becomes 0xA4200000. The first byte is
    // widened before the shift, as 0xA4 << 24 would reach the sign bit of an int.
    record.type = uint64_t{id[0]} << 24 | id[1] << 16 | id[2] << 8 | id[3];
    const bool is_nunchuck = std::memcmp(id, kNunchuckId, sizeof id) == 0;
    if (&controller == &nunchuck && !is_nunchuck)
        error("Device connected is not a Nunchuck");
    if (&controller == &classic && is_nunchuck)
        error("Device connected is a Nunchuck");
    uSec(5000);

    if (args.Has(0)) {
        // A flag left from a time without a routine must not run the new one; with a routine
        // already in place, a pending event is kept.
        if (!nunInterruptc[controller.record])
            nunfoundc[controller.record] = false;
        nunInterruptc[controller.record] = GetIntAddress(args[0]);
        IntSignal();
    }
    // Without a routine no button is watched. With one, the default mask takes in all 15.
    if (&controller == &classic)
        record.mask = static_cast<uint16_t>(args.Has(0) ? args.Int(1, 0, 0x7FFF, 0x7FFF) : 0);
    else
        nunbuff[5] = 0;

    controller.open = OpenState::WaitingForReport;
    controller.poll = PollState::SendCommand;
    // Ends when PollStep decodes a report and sets Running, so routinechecks has to reach
    // PollWiiControllers.
    while (controller.open == OpenState::WaitingForReport)
        routinechecks();
    // A byte of all zeros or all ones in the first report is taken as no real answer: byte 0 for
    // the Classic, byte 5 for the Nunchuck.
    const uint8_t check = &controller == &classic ? nunbuff[0] : nunbuff[5];
    if (check == 0 || check == 0xFF) {
        controller.open = OpenState::Closed;
        error(controller.not_responding);
    }
    Decode(controller);
}

void Close(Controller& controller)
{
    if (controller.open == OpenState::Closed)
        error("Not open");
    controller.open = OpenState::Closed;
    controller.poll = PollState::SendCommand;
    WiiReceive(nunbuff);
    // With no routine, ControllerInterruptDue passes this record over even if an event is pending.
    nunInterruptc[controller.record] = nullptr;
}

void DispatchFor(Controller& controller)
{
    if (const Text rest = checkstring(cmdline, "OPEN"))
        return Open(controller, rest);
    if (checkstring(cmdline, "CLOSE"))
        return Close(controller);
    SyntaxError();
}

// Needs no bus and raises no error for a closed controller. It drops the routines of all six
// records, those of the other drivers included.
void CloseAtReset()
{
    for (Controller* controller : {&classic, &nunchuck}) {
        controller->open = OpenState::Closed;
        controller->poll = PollState::SendCommand;
    }
    nunInterruptc.fill(nullptr);
}

const IoResetStep kReset{IoResetStage::Wii, CloseAtReset};

} // namespace

bool ClassicIsOpen()
{
    return classic.open != OpenState::Closed;
}

bool NunchuckIsOpen()
{
    return nunchuck.open != OpenState::Closed;
}

// Either state machine away from its first step counts, so the answer stays true until the report
// is decoded, not just until it is read.
bool WiiReadInProgress()
{
    return classic.poll != PollState::SendCommand || nunchuck.poll != PollState::SendCommand;
}

void PollWiiControllers()
{
    PollStep(classic);
    PollStep(nunchuck);
}

// Hands out the slot itself; a caller that writes through it does not clear a pending event, as
// SetControllerRoutine may.
InterruptRoutine& ControllerRoutine(int record)
{
    return nunInterruptc[record];
}

void SignalController(int record)
{
    Signal(record);
}

void ClearControllerEvent(int record)
{
    nunfoundc[record] = false;
}

void SetControllerRoutine(int record, InterruptRoutine routine)
{
    if (!nunInterruptc[record])
        ClearControllerEvent(record);
    nunInterruptc[record] = routine;
}

// Hands out one event per call and clears its flag. The lowest record wins, and later ones wait
// for the next call.
InterruptRoutine ControllerInterruptDue()
{
    for (int record = 0; record < 6; ++record) {
        if (nunInterruptc[record] && nunfoundc[record]) {
            nunfoundc[record] = false;
            return nunInterruptc[record];
        }
    }
    return nullptr;
}

// WII [CLASSIC] OPEN [routine [, mask]] | CLOSE
void cmd_Classic()
{
    DispatchFor(classic);
}

// WII NUNCHUCK OPEN [routine] | CLOSE
void cmd_Nunchuck()
{
    DispatchFor(nunchuck);
}

} // namespace fw
