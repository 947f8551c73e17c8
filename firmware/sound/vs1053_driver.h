// The VS1053 audio codec: its control interface (SCI), data interface (SDI), start-up test, volume and real-time MIDI,
// over a bus that the caller supplies. It knows nothing of BASIC: faults are returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fw {

// The wires to the chip. Selects and reset are active low on the chip; here `on` means asserted.
class CodecBus {
public:
    virtual void SelectControl(bool on) = 0; // XCS
    virtual void SelectData(bool on) = 0;    // XDCS
    virtual void Reset(bool on) = 0;         // XRST
    virtual bool DataRequest() = 0;          // DREQ: the chip takes 32 bytes or more
    virtual void Open(uint32_t hz) = 0;      // the SPI block, mode 0, 8-bit frames
    virtual void Transfer(const uint8_t* out, uint8_t* in, size_t count) = 0;
    // Every wait, also the body of a DREQ wait, runs the reboot check. False where the caller may not wait (in
    // interrupt work): a DREQ wait then gives up.
    virtual bool Wait(uint32_t us) = 0;

protected:
    ~CodecBus() = default;
};

enum class CodecFault { None, NotInstalled, ReadFailure };

// Registers of the control interface.
enum class Sci : uint8_t {
    Mode = 0,
    Status = 1,
    Bass = 2,
    Clock = 3,
    DecodeTime = 4,
    AudioData = 5,
    RamData = 6,
    RamAddress = 7,
    Volume = 11,
};

// The patch package: registers and the values written to them, in order. Ours is empty.
extern const std::span<const uint8_t> atab;
extern const std::span<const uint16_t> dtab;

// PLAY STREAM's ring: the program's array and the read and write offsets, two of its variables. Copies `piece.size()`
// bytes from the read offset and moves it on, when more than that many wait. Whatever the variables hold, they are
// taken modulo the ring's size, so the copy never leaves the array.
bool TakeStreamPiece(std::span<const uint8_t> ring, int64_t& read, int64_t write, std::span<uint8_t> piece);

// The 44-byte header that makes the chip take 16-bit stereo PCM of that rate as a WAV stream of unknown length.
void MakeWavHeader(uint8_t* header, uint32_t rate);

class Vs1053 {
public:
    constexpr explicit Vs1053(CodecBus& bus) : bus_(bus) {}

    // Resets the chip, tests its registers slowly and fast, and sets clock, rate and mode.
    CodecFault Start();
    void VS1053reset();

    void writeRegister(Sci address, uint16_t value);
    uint16_t read_register(Sci address);
    void wram_write(uint16_t address, uint16_t value);
    uint16_t wram_read(uint16_t address);

    // No wait for DREQ: callers send only while it is high. Pieces of at most 32 bytes.
    void sdi_send_buffer(const uint8_t* data, size_t length);
    void playChunk(const uint8_t* data, size_t length) { sdi_send_buffer(data, length); }
    void sdi_send_fillers(int count);
    // The fill level of the chip's input buffer, 0 to 1023.
    int VS1053free();

    void switchToMp3Mode();
    void loadDefaultVs1053Patches();
    void RTLoadUserCode();
    // Volumes 0 to 100 each; 0 is silent.
    void setVolumes(int left, int right);
    void talkMIDI(uint8_t status, uint8_t data1, uint8_t data2);
    void noteOn(uint8_t channel, uint8_t note, uint8_t velocity) { talkMIDI(0x90 + channel, note, velocity); }
    void noteOff(uint8_t channel, uint8_t note, uint8_t velocity) { talkMIDI(0x80 + channel, note, velocity); }

    // Operations that nothing plays through yet.
    void startSong() { sdi_send_fillers(10); }
    void stopSong();
    void softReset();
    void streamModeOn();
    void streamModeOff();
    void adjustRate(uint32_t rate);
    void clearDecodedTime();
    uint16_t getDecodedTime() { return read_register(Sci::DecodeTime); }
    int getChipVersion() { return read_register(Sci::Status) >> 4 & 15; }
    bool isChipConnected();
    void setTone(const uint8_t (&values)[4]);
    void setVolume(uint8_t volume);
    void setBalance(int8_t balance);
    uint8_t getVolume() const { return curvol; }
    int8_t getBalance() const { return curbalance; }
    void printDetails();
    void sendMIDI(uint8_t byte);

    uint8_t endFillByte() const { return end_fill_byte_; }

private:
    void AwaitDataRequest();
    void Send(uint8_t byte);
    CodecFault testComm(bool fast);

    void SetMode(uint16_t mode);
    void ApplyVolumeAndBalance();

    CodecBus& bus_;
    uint8_t end_fill_byte_ = 0;
    uint8_t curvol = 0;
    int8_t curbalance = 0;
};

} // namespace fw
