// The VS1053 as the player's output, over the simulated SPI bus and GPIO.
#include "firmware/sound/vs1053.h"

#include <algorithm>

#include "firmware/devices/pins/pin_table.h"
#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/lent_storage.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/spi.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/sound/output_path.h"
#include "firmware/sound/play_forms.h"
#include "firmware/sound/player.h"
#include "firmware/sound/sources.h"
#include "firmware/sound/vs1053_driver.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/timers.h"

namespace fw {

constinit volatile uint16_t VSbuffer = 0;

namespace {

// Stands for a pin that is not assigned. FeedCodec, CloseCodec and PlayStream test XDCS against it
// to learn whether the chip is open.
constexpr uint8_t kClosed = 255;
// At 6000 calls a second with up to 64 bytes each, FeedBuffers can pass 384,000 bytes a second,
// more than the 176,400 that 44,100 Hz stereo PCM uses.
constexpr int kFileRate = 6000; // the interrupt only paces the feeding
constexpr int kStreamRate = 16000;
// The limits leave room for one more piece below 1023, the highest level that VS1053free can
// return: 959 + 64 and 991 + 32 both make 1023.
constexpr int kFullAbove = 959;
constexpr int kStreamFullAbove = 991;
constexpr int kPieceBytes = 64;
constexpr int kStreamPiece = 32;
constexpr int kHeaderBytes = 44;
constexpr int kModRate = 22'050;

constinit uint8_t XCS = kClosed;
constinit uint8_t XDCS = kClosed;
constinit uint8_t DREQ = kClosed;
constinit uint8_t XRST = kClosed;
constinit bool midienabled = false;
// Set by FeedCodec around its bus work. While it is set, PinBus::Wait refuses to sleep, so the
// driver's wait loops give up instead of holding the tick thread.
constinit volatile bool feeding = false; // the interrupt side is using the bus

constinit const uint8_t* streambuffer = nullptr;
constinit int streamsize = 0;
constinit int64_t* streamreadpointer = nullptr;
constinit int64_t* streamwritepointer = nullptr;

class PinBus final : public CodecBus {
public:
    // The select and reset lines are active low, so "on" drives the pin to 0.
    void SelectControl(bool on) override { gpio_put(XCS, !on); }
    void SelectData(bool on) override { gpio_put(XDCS, !on); }
    void Reset(bool on) override
    {
        gpio_set_pulls(XRST, !on, on);
        gpio_put(XRST, !on);
        if (!on)
            gpio_pull_up(DREQ);
    }
    bool DataRequest() override { return gpio_get(DREQ); }
    // Vs1053::Start calls this twice, first with a slow clock and then with the fast one once the
    // chip's own clock is raised.
    void Open(uint32_t hz) override
    {
        spi_init(Block(), hz);
        spi_set_format(Block(), 8, false, false);
    }
    void Transfer(const uint8_t* out, uint8_t* in, size_t count) override
    {
        spi_write_read_blocking(Block(), out, in, count);
    }
    // False tells the caller to stop waiting, not that the time has passed; AwaitDataRequest then
    // returns even though the data request is still low.
    bool Wait(uint32_t us) override
    {
        if (feeding)
            return false;
        uSec(static_cast<int>(us));
        return true;
    }

private:
    // The block is looked up from the pins at each use; a negative result falls back to block 0.
    static int Block() { return std::max(SpiBlockOf(Option.AUDIO_CLK_PIN, Option.AUDIO_MOSI_PIN), 0); }
};

constinit PinBus bus;
constinit Vs1053 codec{bus};

void RequireCodec()
{
    if (!HasCodec())
        error("Only available with VS1053 audio");
}

void RequireMidi()
{
    RequireCodec();
    if (!midienabled)
        error("Midi output not enabled");
}

// Opens the chip on the option's pins.
void OpenCodec()
{
    // The pins must be known before Start, because each call of PinBus reads them. On a fault
    // CloseCodec comes before the error, so that the pins are back at kClosed when the command is
    // abandoned.
    XCS = static_cast<uint8_t>(GpioOf(Option.AUDIO_CS_PIN));
    XDCS = static_cast<uint8_t>(GpioOf(Option.AUDIO_DCS_PIN));
    DREQ = static_cast<uint8_t>(GpioOf(Option.AUDIO_DREQ_PIN));
    XRST = static_cast<uint8_t>(GpioOf(Option.AUDIO_RESET_PIN));
    switch (codec.Start()) {
    case CodecFault::NotInstalled: CloseCodec(); error("VS1053 not properly installed!");
    case CodecFault::ReadFailure: CloseCodec(); error("VS1053 read failure");
    case CodecFault::None: break;
    }
}

// The volumes come last for a reason: the communication test in Start uses the volume register as
// its scratch register and leaves a test value there.
void OpenForPlay()
{
    OpenCodec();
    codec.switchToMp3Mode();
    codec.loadDefaultVs1053Patches();
    codec.setVolumes(vol_left, vol_right);
}

void Pause(int ms)
{
    uSec(ms * 1000);
}

// Plays the notes from first to last, both included, on channel 0. Notes 30 to 39 at 200 ms take
// 10 * (200 + 50) + 100 = 2600 ms. CheckAbort before each note lets the user break off a test that
// runs for minutes.
void PlayNotes(int instrument, int first, int last, int ms, bool print_on_one_line)
{
    CheckAbort();
    codec.talkMIDI(0xC0, static_cast<uint8_t>(instrument), 0);
    for (int note = first; note <= last; ++note) {
        CheckAbort();
        if (print_on_one_line)
            KXPrintf("N:\r\n%d", note);
        else
            KXPrintf("N:%d\r\n", note);
        codec.noteOn(0, static_cast<uint8_t>(note), 127);
        Pause(ms);
        codec.noteOff(0, static_cast<uint8_t>(note), 127);
        Pause(50);
    }
    Pause(100);
}

void miditest(int type)
{
    // The plugin is loaded for each type, so PLAY MIDI uses type 0 just to bring the chip into
    // MIDI mode, and each PLAY MIDI TEST loads it again.
    codec.RTLoadUserCode();
    Pause(100);
    if (type == 0)
        return;
    // Controller 7 is the channel volume; controller 0, used in the cases below, selects the bank
    // from which the following program changes pick.
    codec.talkMIDI(0xB0, 7, 120);
    switch (type) {
    case 1:
        KXPrintf("Basic Instruments\r\n");
        codec.talkMIDI(0xB0, 0, 0);
        for (int instrument = 0; instrument <= 126; ++instrument) {
            KXPrintf(" Instrument: %d\r\n", instrument);
            PlayNotes(instrument, 30, 39, 200, false);
        }
        break;
    case 2:
        KXPrintf("Demo Fancy Sounds\r\n");
        codec.talkMIDI(0xB0, 0, 120);
        PlayNotes(30, 27, 86, 50, false);
        break;
    default:
        KXPrintf("Demo Melodic? Sounds\r\n");
        codec.talkMIDI(0xB0, 0, 121);
        for (int instrument = 27; instrument <= 86; ++instrument)
            PlayNotes(instrument, 30, 39, 500, true);
        break;
    }
}

void FeedStream()
{
    if (!streamreadpointer || !streamwritepointer || streamsize <= 0)
        return;
    uint8_t piece[kStreamPiece];
    // Works on a copy of the program's read index. The variable is written once, already wrapped,
    // after the piece has gone to the chip; with too little data waiting it is left alone.
    int64_t read = *streamreadpointer;
    if (!TakeStreamPiece({streambuffer, static_cast<size_t>(streamsize)}, read, *streamwritepointer, piece))
        return;
    codec.sdi_send_buffer(piece, kStreamPiece);
    *streamreadpointer = read;
}

void FeedBuffers()
{
    // Both buffers are empty and the source has ended, so nothing is left to feed.
    if (bcount[1] == 0 && bcount[2] == 0 && playreadcomplete == 1)
        return;
    const int playing = swingbuf;
    if (playing == 0)
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(PlayBuffer(playing));
    // ppos counts bytes within the playing buffer. A count of 100 goes out as 64 and then 36
    // bytes, after which the buffers swing.
    const int n = std::min(bcount[playing] - ppos, kPieceBytes);
    if (n > 0)
        codec.sdi_send_buffer(bytes + ppos, static_cast<size_t>(n));
    // A count below ppos makes n negative; the position must not move back then.
    ppos = ppos + std::max(n, 0);
    if (ppos >= bcount[playing]) {
        // A count of 0 hands the buffer back for refilling. An empty buffer gives n = 0 and is
        // passed over at once, so the swing goes on to the other one.
        bcount[playing] = 0;
        ppos = 0;
        swingbuf = playing == 1 ? 2 : 1;
    }
}

// PLAY MIDI CMD status, data1 [, data2]
void MidiCommand(Text text)
{
    RequireMidi();
    const Arguments args(text, 3);
    if (args.size() < 2 || args.size() > 3)
        SyntaxError();
    const auto status = static_cast<uint8_t>(args.Int(0, 128, 255));
    const auto data1 = static_cast<uint8_t>(args.Int(1, 0, 127));
    // A missing second data byte becomes 0; for messages with a single data byte talkMIDI does not
    // send it at all.
    const auto data2 = static_cast<uint8_t>(args.Has(2) ? args.Int(2, 0, 127) : 0);
    codec.talkMIDI(status, data1, data2);
}

// PLAY MIDI TEST n
void MidiTest(Text text)
{
    RequireMidi();
    miditest(static_cast<int>(getint(text, 1, 3)));
}

// PLAY NOTE ON channel, note, velocity
void NoteOn(Text text)
{
    RequireMidi();
    const Arguments args(text, 3);
    if (args.size() != 3)
        SyntaxError();
    codec.noteOn(static_cast<uint8_t>(args.Int(0, 0, 15)), static_cast<uint8_t>(args.Int(1, 0, 127)),
                 static_cast<uint8_t>(args.Int(2, 0, 127)));
}

// PLAY NOTE OFF channel, note [, velocity]
void NoteOff(Text text)
{
    RequireMidi();
    const Arguments args(text, 3);
    if (args.size() < 2)
        SyntaxError();
    codec.noteOff(static_cast<uint8_t>(args.Int(0, 0, 15)), static_cast<uint8_t>(args.Int(1, 0, 127)),
                  static_cast<uint8_t>(args.Has(2) ? args.Int(2, 0, 127) : 0));
}

// Accepts a plain integer variable and refuses whole arrays and their elements. It must be global
// because the interrupt goes on using the returned address after the command has ended.
int64_t* IntegerVariable(Text text, const char* message)
{
    const Variable variable = FindVariable(text);
    if (!variable.IsInteger() || variable.whole_array || (variable.slot && variable.slot->dims[0] != 0))
        error(message);
    RequireGlobal(variable.data);
    return &variable.Integer();
}

// A stream plays from the program's ring and moves its read index.
const StorageUser kStorage{StorageUserKind::Vs1053, [](const StorageRange& range, const char*& user) {
    // The claim on the storage lasts as long as the read pointer is set; CloseCodec clears it.
    if (streamreadpointer &&
        (range.Holds(streamreadpointer) || range.Holds(streamwritepointer) || range.Holds(streambuffer)))
        user = "VS1053";
}};

} // namespace

void setVolumes(int left, int right)
{
    codec.setVolumes(left, right);
}

// Unlike the file states, MOD does not allocate here, so sbuff1 must already exist. Its first
// buffer is just the 44-byte WAV header, and the rendered music follows through FillCodecBuffer as
// PCM at 22,050 Hz. Files are sent as they are, for the chip to decode.
void playvs1053(Play state)
{
    OpenForPlay();
    setrate(kFileRate);
    int count;
    if (state == Play::Mod) {
        MakeWavHeader(reinterpret_cast<uint8_t*>(sbuff1), kModRate);
        count = kHeaderBytes;
    } else {
        AllocatePlayBuffers(kPlayBufferBytes);
        count = static_cast<int>(FileGetData(WAV_fnbr, sbuff1, kPlayBufferBytes));
    }
    StartSwing(state, count);
    // The command stays here for half a second and keeps calling checkWAVinput, at most 20,000
    // times at 25 µs each, so that refills go on while the first data is played.
    for (const uint64_t end = time_us_64() + 500'000; time_us_64() < end;) {
        checkWAVinput();
        uSec(25);
    }
}

void playimmediatevs1053(Play state)
{
    // An open codec has had its header already, so the new samples simply continue the same
    // endless WAV.
    if (CurrentlyPlaying == Play::CodecOpen)
        return;
    OpenForPlay();
    setrate(PWM_FREQ);
    CurrentlyPlaying = state;
    uint8_t toneheader[kHeaderBytes];
    MakeWavHeader(toneheader, static_cast<uint32_t>(PWM_FREQ));
    // The header goes straight to the chip instead of through the play buffers, so it precedes the
    // first samples that the caller puts in sbuff1.
    codec.playChunk(toneheader, sizeof toneheader);
}

int FillCodecBuffer(int n)
{
    int16_t* buffer = PlayBuffer(n);
    switch (CurrentlyPlaying) {
    case Play::Wav:
    case Play::Flac:
    case Play::Mp3:
    case Play::Midi: {
        // File data is passed on undecoded and FileGetData's count is used as it is. The sources
        // below count 16-bit values, so theirs is doubled: a full tone buffer of 352 values is 704
        // bytes.
        const auto count = static_cast<int>(FileGetData(WAV_fnbr, buffer, kPlayBufferBytes));
        NoteDiskActivity();
        return count;
    }
    case Play::Mod: return 2 * RenderModule(buffer, kMaxFrames);
    case Play::Tone: return 2 * fillToneBuffer(buffer);
    case Play::Sound: return 2 * fillSoundBuffer(buffer);
    case Play::Bbc: fillBBCSwing(n); return bcount[n];
    default: return -1;
    }
}

void FeedCodec()
{
    // With the data request low the chip cannot take anything; this call is skipped and the next
    // one tries again.
    if (XDCS == kClosed || !gpio_get(DREQ))
        return;
    // Must be set before the first bus access, since reading the fill level already goes through
    // the driver's wait loop.
    feeding = true;
    VSbuffer = static_cast<uint16_t>(codec.VS1053free());
    // One copy is used for all the tests, as the firmware thread may change the state in between.
    const Play state = CurrentlyPlaying;
    if (VSbuffer <= (state == Play::Stream ? kStreamFullAbove : kFullAbove)) {
        if (state == Play::Stream)
            FeedStream();
        else if (!IsPaused(state) && state != Play::Off && state != Play::Stopping && state != Play::CodecOpen)
            FeedBuffers();
    }
    feeding = false;
}

void CloseCodec()
{
    // The reset needs the pins, so they are forgotten only afterwards. A repeated call finds them
    // closed and just clears the state again.
    if (XDCS != kClosed && XRST != kClosed)
        codec.VS1053reset();
    XCS = XDCS = DREQ = XRST = kClosed;
    midienabled = false;
    streamsize = 0;
    streambuffer = nullptr;
    streamreadpointer = streamwritepointer = nullptr;
}

// PLAY MIDI | PLAY MIDI CMD ... | PLAY MIDI TEST n
void PlayMidi(Text text)
{
    static constexpr Subcommand kForms[] = {{"CMD", MidiCommand}, {"TEST", MidiTest}};
    if (TrySubcommand(text, kForms))
        return;
    RequireCodec();
    CloseOpenCodec();
    RequireState({Play::Off});
    WAVcomplete = false;
    WAVInterrupt = nullptr;
    OpenCodec();
    // Start's test has overwritten the volume register, so the volumes are set again here too.
    codec.setVolumes(vol_left, vol_right);
    midienabled = true;
    miditest(0);
    if (!CurrentLinePtr)
        KXPrintf("Real Time MIDI mode enabled\r\n");
}

// PLAY NOTE ON ... | PLAY NOTE OFF ...
void PlayNote(Text text)
{
    static constexpr Subcommand kForms[] = {{"ON", NoteOn}, {"OFF", NoteOff}};
    DispatchSubcommand(text, kForms);
}

// PLAY STREAM buffer%(), readpointer%, writepointer%
void PlayStream(Text text)
{
    const Arguments args(text, 3);
    if (args.size() != 3)
        SyntaxError();
    RequireCodec();
    CloseOpenCodec();
    RequireState({Play::Off});
    if (XDCS != kClosed)
        error("VS1053 already open");
    WAVcomplete = false;
    WAVInterrupt = nullptr;
    // All arguments are checked before the chip is opened, so a wrong one leaves it closed.
    const IntegerArray ring = parseintegerarray(args[0], {.argument = 1, .rank = 1});
    RequireGlobal(ring.bytes);
    int64_t* read = IntegerVariable(args[1], "Argument 2 must be an integer");
    int64_t* write = IntegerVariable(args[2], "Argument 3 must be an integer");
    OpenForPlay();
    streambuffer = ring.bytes;
    // The elements have 8 bytes and both indexes are byte offsets: an array of 512 elements is a
    // ring of 4096 bytes.
    streamsize = ring.count * 8;
    streamreadpointer = read;
    streamwritepointer = write;
    KXPrintf("Stream output enabled\r\n");
    playreadcomplete = 0;
    // The state changes only after the ring and both pointers are in place, because FeedCodec
    // starts reading them as soon as it sees Stream.
    CurrentlyPlaying = Play::Stream;
    setrate(kStreamRate);
    StartAudioSlice();
}

} // namespace fw
