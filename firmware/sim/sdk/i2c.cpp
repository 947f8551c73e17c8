// The Wii controller and the camera answer inside the core. Every other transfer is handed to the host, which has the
// device models, while the firmware waits.
#include "firmware/sim/sdk/i2c.h"

#include "firmware/sim/pin_devices/camera_model.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/sdk/time.h"

#include <algorithm>
#include <atomic>
#include <span>

namespace fw {
namespace {

constexpr uint8_t kWiiAddress = 0x52;
constexpr uint8_t kCameraAddress = 0x21;
// In bytes. AskHost refuses a longer transfer with kI2cNoAnswer, so the record cannot overflow.
constexpr size_t kLongestTransfer = 1024;
constexpr uint32_t kAnswerTimeout = 1'000'000; // microseconds
constexpr uint32_t kPollInterval = 100;

// The firmware owns the record in Idle and Answered, the host in Waiting.
enum class HandOver { Idle, Waiting, Answered };

// The one record for all transfers. Its fields are plain, and the changes of s_i2c_state pass them
// from one thread to the other.
struct Transfer {
    int bus;
    int address;
    bool is_read;
    int length;
    int result;
    uint8_t bytes[kLongestTransfer];
};

constinit std::atomic<bool> s_i2c_host = false;
constinit std::atomic<HandOver> s_i2c_state = HandOver::Idle;
Transfer transfer;

// The register chosen by the first byte of the last non-empty write. Reads do not advance it.
uint8_t s_wii_reg;

void ReadWii(std::span<uint8_t> bytes)
{
    const uint8_t is_classic = s_wii_kind == kWiiClassic;
    const uint8_t identity[] = {0xA4, 0x20, is_classic, is_classic};
    // Bytes past the end of the identity or the report stay 0xFF: an 8-byte read of the report
    // gives six bytes of data and two of 0xFF.
    std::ranges::fill(bytes, 0xFF);
    if (s_wii_reg == 0xFA || s_wii_reg == 0xFC)
        std::copy_n(identity, std::min(bytes.size(), std::size(identity)), bytes.begin());
    else
        std::copy_n(s_wii_data.begin(), std::min(bytes.size(), s_wii_data.size()), bytes.begin());
}

bool AwaitAnswer()
{
    // The unsigned difference stays right when the 32-bit clock wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 microseconds.
    const uint32_t start = time_us_32();
    while (s_i2c_state != HandOver::Answered) {
        // Set afresh in each round, because a failed exchange overwrites it with the state it
        // found.
        HandOver waiting = HandOver::Waiting;
        // Giving up must win the exchange from Waiting to Idle. If the answer arrives at that very
        // moment, the exchange fails, the loop ends and the answer counts. A host that is switched
        // off ends the wait without the full timeout.
        if ((!s_i2c_host || time_us_32() - start > kAnswerTimeout) &&
            s_i2c_state.compare_exchange_strong(waiting, HandOver::Idle))
            return false;
        sleep_us(kPollInterval);
    }
    return true;
}

int AskHost(int bus, uint8_t address, std::span<uint8_t> bytes, bool is_read)
{
    if (!s_i2c_host || bytes.size() > kLongestTransfer)
        return kI2cNoAnswer;
    transfer.bus = bus;
    transfer.address = address;
    transfer.is_read = is_read;
    transfer.length = static_cast<int>(bytes.size());
    if (!is_read)
        std::ranges::copy(bytes, transfer.bytes);
    // From here the record belongs to the host, so every field and the bytes to write must be in
    // place before this store.
    s_i2c_state = HandOver::Waiting;
    if (!AwaitAnswer())
        return kI2cTimeout;
    // After a failed transfer the caller's buffer keeps its contents.
    if (is_read && transfer.result > 0)
        std::copy_n(transfer.bytes, bytes.size(), bytes.begin());
    s_i2c_state = HandOver::Idle;
    return transfer.result;
}

// A write leaves the bytes as they are.
int i2c_xfer(int bus, uint8_t address, std::span<uint8_t> bytes, bool is_read)
{
    // Without a controller this address goes to the host like any other. An empty write succeeds
    // with 0 and leaves the chosen register alone.
    if (address == kWiiAddress && s_wii_kind != kNoWii) {
        if (is_read)
            ReadWii(bytes);
        else if (!bytes.empty())
            s_wii_reg = bytes[0];
        return static_cast<int>(bytes.size());
    }
    if (address == kCameraAddress && qln_cam_on)
        return qln_cam_xfer(bytes.data(), bytes.size(), is_read);
    return AskHost(bus, address, bytes, is_read);
}

} // namespace

constinit std::atomic<int> s_wii_kind = kNoWii;
constinit std::array<std::atomic<uint8_t>, 6> s_wii_data{};

int i2c_write_blocking_until(int i2c, uint8_t address, const uint8_t* source, size_t n, bool, uint64_t)
{
    // The const is cast away only so that both directions can share i2c_xfer.
    return i2c_xfer(i2c, address, {const_cast<uint8_t*>(source), n}, false);
}

int i2c_read_blocking_until(int i2c, uint8_t address, uint8_t* destination, size_t n, bool, uint64_t)
{
    return i2c_xfer(i2c, address, {destination, n}, true);
}

} // namespace fw

using namespace fw;

void qln_i2c_host(int on)
{
    s_i2c_host = on != 0;
}

// Does not take the transfer: repeated calls report the same one until it is answered or times
// out. For a write, data needs room for up to kLongestTransfer bytes; for a read it is not
// touched.
int qln_i2c_pending(int* bus, int* addr, int* is_read, int* len, void* data)
{
    if (s_i2c_state != HandOver::Waiting)
        return 0;
    *bus = transfer.bus;
    *addr = transfer.address;
    *is_read = transfer.is_read;
    *len = transfer.length;
    if (!transfer.is_read)
        std::copy_n(transfer.bytes, transfer.length, static_cast<uint8_t*>(data));
    return 1;
}

void qln_i2c_answer(int ok, const void* data)
{
    HandOver waiting = HandOver::Waiting;
    // An answer that comes after the timeout finds no waiting transfer and is dropped.
    if (s_i2c_state != waiting)
        return;
    transfer.result = ok ? transfer.length : kI2cNoAnswer;
    if (ok && transfer.is_read && data)
        std::copy_n(static_cast<const uint8_t*>(data), transfer.length, transfer.bytes);
    // Comes last, as the firmware reads the result and the bytes once it sees Answered. If it has
    // given up meanwhile, the state stays Idle.
    s_i2c_state.compare_exchange_strong(waiting, HandOver::Answered);
}
