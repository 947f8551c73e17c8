/*
 * Turns register access, audio data and MIDI messages into transfers on a CodecBus, which supplies
 * the pins, the SPI clock and the waiting. Start has to succeed first: it resets the chip, tests
 * it over a slow bus, raises the clocks, tests again and fetches the fill byte that stopSong later
 * sends. Register access uses the control select and data the data select, and the two are not
 * held on together. Where the code waits for the data request, a bus that refuses to wait ends the
 * loop early, which lets an interrupt use the same methods. Two free functions, for the stream
 * ring and the WAV header, work on memory alone.
 */
#include "firmware/sound/vs1053_driver.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace fw {

// The chip maker's patch package is not ours to ship; the chip works without it.
constinit const std::span<const uint8_t> atab{};
constinit const std::span<const uint16_t> dtab{};

namespace {

constexpr uint8_t kWriteCommand = 0x02;
constexpr uint8_t kReadCommand = 0x03;
constexpr size_t kSdiPiece = 32;
constexpr uint16_t kFillLevelAddress = 0x5A7D;
constexpr uint16_t kEndFillAddress = 0x1E06;

// The real-time MIDI plugin in the compressed plugin format: records of (register, n); n with bit 15 set repeats the
// next word n & 0x7FFF times, otherwise n words follow.
constexpr std::array<uint16_t, 28> kMidiPlugin = {
    7,     1,      0x8050, 6,    0x14,  0x30,   0x715, 0xB080, 0x3400, 0x7,  0x9255, 0x3D00, 0x24, 0x30,
    0x295, 0x6890, 0x3400, 0x30, 0x495, 0x3D00, 0x24,  0x2908, 0x4D40, 0x30, 0x200,  0xA,    0x1,  0x50};

// Writes the low byte first, as WAV requires, whatever the byte order of the processor: 0x1234
// becomes 34 12.
void Put16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
void Put32(uint8_t* at, uint32_t value)
{
    Put16(at, static_cast<uint16_t>(value));
    Put16(at + 2, static_cast<uint16_t>(value >> 16));
}

} // namespace

// Copies one full piece out of the ring or nothing; on false, read is unchanged. With a ring of
// 4096, read 4090 and write 50, 56 bytes are waiting: a piece of 32 takes 6 from the end and 26
// from the start, and read becomes 26.
bool TakeStreamPiece(std::span<const uint8_t> ring, int64_t& read, int64_t write, std::span<uint8_t> piece)
{
    const auto size = static_cast<int64_t>(ring.size());
    if (size == 0)
        return false;
    // The remainder of a negative number is negative in C++, so size is added before the second
    // one: -5 becomes 4091 in a ring of 4096.
    const auto wrapped = [size](int64_t offset) { return (offset % size + size) % size; };
    int64_t from = wrapped(read);
    int64_t waiting = wrapped(write) - from;
    if (waiting < 0)
        waiting += size;
    // Exactly one piece waiting is refused as well, so read never catches up with write here;
    // equal indexes mean an empty ring.
    if (waiting <= static_cast<int64_t>(piece.size()))
        return false;
    for (uint8_t& byte : piece) {
        byte = ring[static_cast<size_t>(from)];
        from = (from + 1) % size;
    }
    read = from;
    return true;
}

// Fills exactly 44 bytes. Both length fields hold the largest value, so the chip takes whatever
// follows as one WAV without a near end.
void MakeWavHeader(uint8_t* header, uint32_t rate)
{
    std::memcpy(header, "RIFF\xFF\xFF\xFF\xFFWAVEfmt ", 16);
    Put32(header + 16, 16);
    Put16(header + 20, 1); // PCM
    Put16(header + 22, 2);
    Put32(header + 24, rate);
    // Bytes per second: 2 channels of 2 bytes, so 44,100 Hz gives 176,400.
    Put32(header + 28, rate * 4);
    Put16(header + 32, 4);
    Put16(header + 34, 16);
    std::memcpy(header + 36, "data\xFF\xFF\xFF\xFF", 8);
}

// Returns when the chip is ready or when the bus refuses to wait, so a caller on the interrupt
// side cannot take the return as proof of readiness.
void Vs1053::AwaitDataRequest()
{
    while (!bus_.DataRequest()) {
        if (!bus_.Wait(1))
            return;
    }
}

// SPI receives a byte for each one sent; the received one has no meaning here.
void Vs1053::Send(uint8_t byte)
{
    uint8_t ignored;
    bus_.Transfer(&byte, &ignored, 1);
}

void Vs1053::writeRegister(Sci address, uint16_t value)
{
    bus_.SelectData(false);
    bus_.SelectControl(true);
    for (const uint8_t byte : {kWriteCommand, static_cast<uint8_t>(address), static_cast<uint8_t>(value >> 8),
                               static_cast<uint8_t>(value & 0xFF)})
        Send(byte);
    // The chip signals through the data request that the write is done; control stays selected
    // until then.
    AwaitDataRequest();
    bus_.SelectControl(false);
}

uint16_t Vs1053::read_register(Sci address)
{
    bus_.SelectData(false);
    bus_.SelectControl(true);
    Send(kReadCommand);
    Send(static_cast<uint8_t>(address));
    // The chip puts out its value, high byte first, while these filler bytes are clocked in.
    const uint8_t fill[2] = {0xFF, 0xFF};
    uint8_t value[2] = {};
    bus_.Transfer(&fill[0], &value[0], 1);
    bus_.Transfer(&fill[1], &value[1], 1);
    AwaitDataRequest();
    bus_.SelectControl(false);
    return static_cast<uint16_t>(value[0] << 8 | value[1]);
}

void Vs1053::wram_write(uint16_t address, uint16_t value)
{
    writeRegister(Sci::RamAddress, address);
    writeRegister(Sci::RamData, value);
}

uint16_t Vs1053::wram_read(uint16_t address)
{
    writeRegister(Sci::RamAddress, address);
    return read_register(Sci::RamData);
}

// Does not look at the data request between pieces, so the caller must know that there is room:
// FeedCodec checks the fill level, sdi_send_fillers waits before each piece.
void Vs1053::sdi_send_buffer(const uint8_t* data, size_t length)
{
    bus_.SelectControl(false);
    bus_.SelectData(true);
    std::array<uint8_t, kSdiPiece> ignored;
    for (size_t at = 0; at < length; at += kSdiPiece)
        bus_.Transfer(data + at, ignored.data(), std::min(kSdiPiece, length - at));
    bus_.SelectData(false);
}

void Vs1053::sdi_send_fillers(int count)
{
    std::array<uint8_t, kSdiPiece> fillers;
    fillers.fill(end_fill_byte_);
    while (count > 0) {
        AwaitDataRequest();
        const int piece = std::min<int>(count, kSdiPiece);
        sdi_send_buffer(fillers.data(), piece);
        count -= piece;
    }
}

// One address write serves both reads, since the chip moves on to the next word after a read. The
// mask takes the difference modulo 1024, so a wrapped pair works: 10 - 1000 = -990 gives 34.
int Vs1053::VS1053free()
{
    writeRegister(Sci::RamAddress, kFillLevelAddress);
    const uint16_t first = read_register(Sci::RamData);
    const uint16_t second = read_register(Sci::RamData);
    return (first - second) & 0x3FF;
}

CodecFault Vs1053::testComm(bool fast)
{
    bus_.Wait(20'000);
    // Looked at before the first register write, which would otherwise wait for this line itself.
    if (!bus_.DataRequest())
        return CodecFault::NotInstalled;
    // Each value costs 12 bytes on the bus, or 12 ms at 8 kHz. A step of 300 makes 219 values and
    // about 2.6 s; a step of 30 would take ten times as long there.
    const int step = fast ? 30 : 300;
    for (int value = 0; value <= 65'534; value += step) {
        // The test overwrites the volume and does not restore it, so callers set the volumes after
        // Start.
        writeRegister(Sci::Volume, static_cast<uint16_t>(value));
        const uint16_t first = read_register(Sci::Volume);
        const uint16_t second = read_register(Sci::Volume);
        if (first != second || first != value)
            return CodecFault::ReadFailure;
    }
    return CodecFault::None;
}

void Vs1053::VS1053reset()
{
    bus_.Reset(true);
    bus_.Wait(20'000);
    bus_.Reset(false);
    bus_.Wait(100'000);
}

CodecFault Vs1053::Start()
{
    VS1053reset();
    // The bus must stay slow until the Clock register has been written; only then is it opened at
    // 5.4 MHz, and the second test proves the link at that speed.
    bus_.Open(8'000);
    bus_.Wait(20'000);
    if (const CodecFault fault = testComm(false); fault != CodecFault::None)
        return fault;
    writeRegister(Sci::AudioData, 0xAC45); // 44,100 Hz, stereo
    writeRegister(Sci::Clock, 0xE000);
    bus_.Open(5'400'000);
    bus_.Wait(5'000);
    writeRegister(Sci::Mode, 0x4802);
    if (const CodecFault fault = testComm(true); fault != CodecFault::None)
        return fault;
    bus_.Wait(5'000);
    AwaitDataRequest();
    writeRegister(Sci::RamAddress, kEndFillAddress);
    // Kept for sdi_send_fillers, which must send the chip's own fill value.
    end_fill_byte_ = static_cast<uint8_t>(read_register(Sci::RamData) & 0xFF);
    bus_.Wait(5'000);
    return CodecFault::None;
}

void Vs1053::switchToMp3Mode()
{
    wram_write(0xC017, 3);
    wram_write(0xC019, 0);
    bus_.Wait(10'000);
    writeRegister(Sci::Mode, 0x0804);
    bus_.Wait(10'000);
    AwaitDataRequest();
}

void Vs1053::loadDefaultVs1053Patches()
{
    // Pairs a register with a value and stops at the shorter table; with both empty, as here,
    // nothing is written.
    for (size_t i = 0; i < atab.size() && i < dtab.size(); ++i)
        writeRegister(static_cast<Sci>(atab[i]), dtab[i]);
}

void Vs1053::RTLoadUserCode()
{
    for (size_t at = 0; at + 1 < kMidiPlugin.size();) {
        const auto address = static_cast<Sci>(kMidiPlugin[at]);
        const uint16_t n = kMidiPlugin[at + 1];
        at += 2;
        // A count of 0x8003 writes the next word three times and then steps over that one word.
        // The bounds in both loops keep a record that is cut short from reading past the table.
        if (n & 0x8000) {
            for (int repeat = 0; repeat < (n & 0x7FFF) && at < kMidiPlugin.size(); ++repeat)
                writeRegister(address, kMidiPlugin[at]);
            ++at;
        } else {
            for (uint16_t word = 0; word < n && at < kMidiPlugin.size(); ++word)
                writeRegister(address, kMidiPlugin[at++]);
        }
    }
}

// Expects 0 to 100 for each side. The register holds attenuation, left in the high byte: 100 and
// 50 become 80 and 40, then 20 and 60, so 0x143C is written. A side that scales to 0 gets 0xFE for
// silence; 1 already does so, as 80 / 100 is 0.
void Vs1053::setVolumes(int left, int right)
{
    const int a = left * 80 / 100;
    const int b = right * 80 / 100;
    const uint16_t high = a == 0 ? 0xFE : static_cast<uint16_t>(100 - a);
    const uint16_t low = b == 0 ? 0xFE : static_cast<uint16_t>(100 - b);
    writeRegister(Sci::Volume, static_cast<uint16_t>(high << 8 | low));
}

void Vs1053::talkMIDI(uint8_t status, uint8_t data1, uint8_t data2)
{
    // Waits once for the whole message, which then goes out under a single data select.
    AwaitDataRequest();
    bus_.SelectControl(false);
    bus_.SelectData(true);
    sendMIDI(status);
    sendMIDI(data1);
    // Program change and channel pressure have one data byte.
    if ((status & 0xF0) != 0xC0 && (status & 0xF0) != 0xD0)
        sendMIDI(data2);
    bus_.SelectData(false);
}

void Vs1053::SetMode(uint16_t mode)
{
    writeRegister(Sci::Mode, mode);
    bus_.Wait(10'000);
    AwaitDataRequest();
}

void Vs1053::stopSong()
{
    constexpr uint16_t kCancel = 0x0808;
    constexpr uint16_t kCancelBit = 1 << 3;
    sdi_send_fillers(2052);
    bus_.Wait(10'000);
    writeRegister(Sci::Mode, kCancel);
    // The chip clears the cancel bit once it has stopped, and needs more data to get there, hence
    // the 32 fillers in each round. After 200 rounds, about 2 s of waiting, the loop gives up.
    for (int tries = 0; tries < 200; ++tries) {
        sdi_send_fillers(32);
        if (!(read_register(Sci::Mode) & kCancelBit)) {
            sdi_send_fillers(2052);
            return;
        }
        bus_.Wait(10'000);
    }
    printDetails();
}

void Vs1053::softReset()
{
    SetMode(0x0804);
}
void Vs1053::streamModeOn()
{
    SetMode(0x0840);
}
void Vs1053::streamModeOff()
{
    SetMode(0x0800);
}

void Vs1053::adjustRate(uint32_t rate)
{
    wram_write(0x1E07, static_cast<uint16_t>(rate));
    wram_write(0x1E08, static_cast<uint16_t>(rate >> 16));
    wram_write(0x5B1C, 0);
    // The value stays the same; the write itself makes the chip take up the new rate, so it has to
    // come last.
    writeRegister(Sci::AudioData, read_register(Sci::AudioData));
}

void Vs1053::clearDecodedTime()
{
    // Written twice because the running decoder may overwrite a single write with its own count.
    writeRegister(Sci::DecodeTime, 0);
    writeRegister(Sci::DecodeTime, 0);
}

bool Vs1053::isChipConnected()
{
    const uint16_t status = read_register(Sci::Status);
    // All zeros or all ones is what a data line stuck at one level would give.
    return status != 0 && status != 0xFFFF;
}

// The first value lands in the highest four bits: 1, 2, 3, 4 gives 0x1234. Only the low four bits
// of each count, so 17 acts as 1.
void Vs1053::setTone(const uint8_t (&values)[4])
{
    uint16_t packed = 0;
    for (const uint8_t value : values)
        packed = static_cast<uint16_t>(packed << 4 | (value & 15));
    writeRegister(Sci::Bass, packed);
}

// One volume with a balance of -100 (left only) to 100 (right only).
void Vs1053::ApplyVolumeAndBalance()
{
    // Only the side away from the balance is turned down: volume 80 with balance 25 gives 60 on
    // the left and 80 on the right.
    const int left = curbalance > 0 ? curvol * (100 - curbalance) / 100 : curvol;
    const int right = curbalance < 0 ? curvol * (100 + curbalance) / 100 : curvol;
    setVolumes(left, right);
}

void Vs1053::setVolume(uint8_t volume)
{
    curvol = std::min<uint8_t>(volume, 100);
    ApplyVolumeAndBalance();
}

void Vs1053::setBalance(int8_t balance)
{
    // The limit keeps 100 - curbalance and 100 + curbalance from going negative.
    curbalance = std::clamp<int8_t>(balance, -100, 100);
    ApplyVolumeAndBalance();
}

void Vs1053::printDetails()
{
    for (int address = 0; address < 16; ++address) {
        read_register(static_cast<Sci>(address));
        bus_.Wait(5'000);
    }
}

void Vs1053::sendMIDI(uint8_t byte)
{
    // Each MIDI byte travels as a pair on the data interface, with a zero byte in front.
    Send(0);
    Send(byte);
}

} // namespace fw
