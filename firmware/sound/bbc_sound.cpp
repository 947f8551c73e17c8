// PLAY BBC SOUND and PLAY BBC ENVELOPE: a noise channel and three square-wave channels, each with a queue of 16 notes,
// notes that wait for partners on other channels, and 16 envelopes stepped 100 times a second; rendered at 44,100 Hz.
#include <algorithm>
#include <array>
#include <cmath>

#include "firmware/interpreter/basic.h"
#include "firmware/sound/output_path.h"
#include "firmware/sound/play_forms.h"
#include "firmware/sound/player.h"
#include "firmware/sound/sources.h"
#include "firmware/sound/vs1053.h"
#include "firmware/system/time/routine_checks.h"

namespace fw {
namespace {

constexpr int kChannels = 4;
constexpr int kQueueLength = 16;
constexpr int kEnvelopes = 16;
constexpr int kRate = 44'100;
constexpr int kTicksPerSecond = 100;
// A single set bit in the 15-bit noise register. It must not be 0, because both feedback forms
// would then shift in zeros for good.
constexpr uint32_t kNoiseSeed = 0x4000;
constexpr int kMaxAmplitude = 126;

struct Note {
    uint8_t code; // 0x80 | envelope, or a volume 0 to 15
    uint8_t pitch;
    uint8_t duration;
    uint8_t sync;
};

enum class Stage : uint8_t { Attack, Decay, Sustain, Release };

// One voice: its waiting notes and the state of the note now sounding. The read and write counters
// run freely and are masked on access, which works across their wrap because 256 is a multiple of
// the queue length.
struct Channel {
    std::array<Note, kQueueLength> queue;
    uint8_t read; // entries taken, modulo 256
    uint8_t write;
    bool active;
    uint8_t envelope; // 1 to 16, 0 for none
    uint8_t pitch;
    int16_t duration;  // in ticks; -1 for no end
    int16_t amplitude; // 0 to 126
    uint32_t phase;
    uint32_t increment;
    uint8_t section; // of the pitch envelope, 0 to 2; 3 when done
    uint8_t steps_left;
    int16_t pitch_offset;
    Stage stage;
    uint8_t step_count;

    // The cast makes the difference right across the wrap: write 2 and read 250 give 8. Equal
    // counters mean empty, and a full queue shows as 16.
    int Queued() const { return static_cast<uint8_t>(write - read); }
    const Note& Head() const { return queue[read & (kQueueLength - 1)]; }
};

struct Engine {
    std::array<Channel, kChannels> channel;
    std::array<std::array<uint8_t, 13>, kEnvelopes + 1> envelope; // slot 0 unused
    uint32_t noise;
    uint8_t noise_count;
    uint32_t noise_phase;
    uint16_t tick;
};

constinit Engine* bbc = nullptr;

// One octave in quarter semitones: 440 × 2^((199 + k) / 48) × 65536 / 44100.
constexpr std::array<uint16_t, 48> pinc48 = {
    11575, 11743, 11914, 12087, 12263, 12441, 12622, 12806, 12992, 13181, 13373, 13568, 13765, 13965, 14168, 14374,
    14583, 14795, 15011, 15229, 15451, 15675, 15903, 16135, 16369, 16607, 16849, 17094, 17343, 17595, 17851, 18110,
    18374, 18641, 18912, 19187, 19466, 19750, 20037, 20328, 20624, 20924, 21228, 21537, 21850, 22168, 22491, 22818};

// Allocates the engine on the first sound or envelope and reuses it afterwards, so envelopes
// defined before any sound are kept for it.
Engine& bbc_alloc()
{
    if (!bbc) {
        bbc = static_cast<Engine*>(GetMemory(sizeof(Engine)));
        bbc->noise = kNoiseSeed;
    }
    return *bbc;
}

void set_inc(Channel& channel)
{
    // The table holds the top octave, and each octave below it is one more shift. Pitch 89 is
    // entry 41, 20924, shifted right by 5 after scaling, which gives 440 Hz at 44,100 frames a
    // second. The clamp keeps both the index and the shift in range when an envelope bends the
    // pitch too far.
    const int x = std::clamp(channel.pitch + (channel.envelope ? channel.pitch_offset : 0), 0, 255);
    channel.increment = (uint32_t{pinc48[x % 48]} << 16) >> (6 - x / 48);
}

// Loads a note into a channel and resets its envelope progress. The caller advances read
// afterwards, since the note passed in is still the queue's head.
void start_note(int number, const Note& note)
{
    Engine& engine = *bbc;
    Channel& channel = engine.channel[number];
    channel.pitch = note.pitch;
    // Durations come in units of 5 ticks, or 50 ms: 20 becomes 100 ticks, one second. 255 means no
    // end, and 0 still sounds for one tick.
    channel.duration = note.duration == 255 ? -1 : note.duration == 0 ? 1 : note.duration * 5;
    channel.section = 0;
    channel.pitch_offset = 0;
    channel.stage = Stage::Attack;
    channel.step_count = 0;
    if (note.code & 0x80) {
        channel.amplitude = 0;
        channel.envelope = static_cast<uint8_t>(std::min(note.code & 0x7F, kEnvelopes));
        // The first pitch section takes its step count here; StepPitch loads the later ones
        // itself.
        channel.steps_left = engine.envelope[channel.envelope][4];
    } else {
        channel.envelope = 0;
        // Volume 15 gives amplitude 120, a little under the 126 an envelope may reach.
        channel.amplitude = static_cast<int16_t>(std::min<int>(note.code, 15) * 8);
    }
    channel.active = true;
    set_inc(channel);
    // Each note on the noise channel restarts the register, so the same pitch yields the same
    // sequence from its first frame.
    if (number == 0) {
        engine.noise_count = 0;
        engine.noise = kNoiseSeed;
        engine.noise_phase = 0;
    }
}

bool Waiting(const Channel& channel)
{
    return !channel.active && channel.Queued() > 0;
}

// Starts the notes at the heads of idle channels: at once without a sync count, else together with as many
// partners as the count says.
void try_dequeue()
{
    Engine& engine = *bbc;
    for (int number = 0; number < kChannels; ++number) {
        Channel& channel = engine.channel[number];
        if (!Waiting(channel))
            continue;
        const int sync = channel.Head().sync;
        // Starting the note marks the channel active, so Waiting is false for it in the rest of
        // this pass.
        if (sync == 0) {
            start_note(number, channel.Head());
            ++channel.read;
            continue;
        }
        const auto partners = std::count_if(engine.channel.begin(), engine.channel.end(), [sync](const Channel& other) {
            return Waiting(other) && other.Head().sync == sync;
        });
        // The count includes the channel itself, so a sync of 2 needs three waiting channels.
        // Until then the note stays at its queue's head and holds up those behind it.
        if (partners <= sync)
            continue;
        for (int other = 0; other < kChannels; ++other) {
            Channel& partner = engine.channel[other];
            if (Waiting(partner) && partner.Head().sync == sync) {
                start_note(other, partner.Head());
                ++partner.read;
            }
        }
    }
}

// 0, or -1 when the channel's queue is full.
int BBCSoundQueue(int word, int amplitude, int pitch, int duration)
{
    Engine& engine = bbc_alloc();
    // The word packs three fields: 0x0211 means channel 1, flush, and a sync count of 2.
    Channel& channel = engine.channel[word & 3];
    // A flush stops the current note and empties the queue before the room check, so a flushing
    // note always finds a place.
    if (word & 0x10) {
        channel.active = false;
        channel.read = channel.write;
    }
    // Positive amplitudes choose an envelope and the rest are volumes: 3 becomes 0x83, and -10
    // becomes 10.
    const int code = amplitude > 0 ? 0x80 | std::min(amplitude, kEnvelopes) : std::min(-amplitude, 15);
    if (channel.Queued() > kQueueLength - 1)
        return -1;
    channel.queue[channel.write & (kQueueLength - 1)] = {static_cast<uint8_t>(code), static_cast<uint8_t>(pitch),
                                                         static_cast<uint8_t>(std::min(duration, 255)),
                                                         static_cast<uint8_t>((word >> 8) & 3)};
    ++channel.write;
    // Tried at once, so a note for an idle channel needn't wait for the next tick.
    try_dequeue();
    return 0;
}

// Takes one step of the three-section pitch envelope. Bytes 1 to 3 of the shape are the signed
// pitch changes and bytes 4 to 6 the step counts. Sections with no steps are passed over within
// the same call.
void StepPitch(Channel& channel, const std::array<uint8_t, 13>& shape)
{
    while (channel.section < 3) {
        if (channel.steps_left > 0) {
            channel.pitch_offset =
                static_cast<int16_t>(channel.pitch_offset + static_cast<int8_t>(shape[1 + channel.section]));
            --channel.steps_left;
            set_inc(channel);
            return;
        }
        ++channel.section;
        if (channel.section < 3)
            channel.steps_left = shape[4 + channel.section];
    }
    // Bit 7 of byte 0 set means play once, after which the last offset is held. The test for a
    // nonzero step count is essential: with three empty sections the call below would recurse
    // without end.
    const bool repeats = !(shape[0] & 0x80) && (shape[4] || shape[5] || shape[6]);
    if (repeats) {
        channel.section = 0;
        // Each repeat starts from the note's own pitch instead of piling up on the last offset.
        channel.pitch_offset = 0;
        channel.steps_left = shape[4];
        StepPitch(channel, shape);
    }
}

// Takes one step of the amplitude envelope. With an attack change of 40 and a peak of 100 the
// amplitude goes 40, 80, 100 and then Decay begins. Sustain has no target; its change is applied
// on every step until Tick moves the note to Release.
void StepAmplitude(Channel& channel, const std::array<uint8_t, 13>& shape)
{
    int amplitude = channel.amplitude;
    switch (channel.stage) {
    case Stage::Attack:
        amplitude += static_cast<int8_t>(shape[7]);
        if (amplitude >= (shape[11] & 0x7F)) {
            amplitude = shape[11] & 0x7F;
            channel.stage = Stage::Decay;
        }
        break;
    case Stage::Decay:
        amplitude += static_cast<int8_t>(shape[8]);
        if (amplitude <= (shape[12] & 0x7F)) {
            amplitude = shape[12] & 0x7F;
            channel.stage = Stage::Sustain;
        }
        break;
    case Stage::Sustain: amplitude += static_cast<int8_t>(shape[9]); break;
    case Stage::Release: amplitude += static_cast<int8_t>(shape[10]); break;
    }
    channel.amplitude = static_cast<int16_t>(std::clamp(amplitude, 0, kMaxAmplitude));
    // The unclamped value decides: once a release step reaches 0 or less the channel falls idle
    // and its next note can start.
    if (channel.stage == Stage::Release && amplitude <= 0)
        channel.active = false;
}

// Runs once per hundredth of a second and is the place where notes age and end.
void Tick()
{
    Engine& engine = *bbc;
    for (Channel& channel : engine.channel) {
        if (!channel.active)
            continue;
        if (channel.envelope) {
            const auto& shape = engine.envelope[channel.envelope];
            // The low seven bits are the ticks per envelope step; 0 counts as 1.
            const int length = std::max(shape[0] & 0x7F, 1);
            if (++channel.step_count >= length) {
                channel.step_count = 0;
                StepPitch(channel, shape);
                StepAmplitude(channel, shape);
            }
        }
        // A duration of -1 fails the test and so never runs out. When the time is up a note with
        // an envelope goes into Release and stays active, while one of fixed volume stops at once.
        if (channel.active && channel.duration > 0 && --channel.duration == 0) {
            if (channel.envelope && channel.stage != Stage::Release)
                channel.stage = Stage::Release;
            else
                channel.active = false;
        }
    }
    // Done after the loop, so that channels whose notes end in the same tick can meet as sync
    // partners.
    try_dequeue();
}

// A square wave whose edges are softened within one step of the phase.
int ToneValue(Channel& channel)
{
    const int a = channel.amplitude;
    channel.phase += channel.increment;
    int value = channel.phase & 0x80000000u ? a : -a;
    const uint32_t phase = channel.phase;
    const uint32_t step = channel.increment;
    // Finds the distance to an edge if one lies within a step. The wave has edges at phase 0 and
    // at 0x80000000, and the four cases are just after and just before each of them.
    uint32_t distance = UINT32_MAX;
    if (phase < step)
        distance = phase;
    else if (uint32_t(0) - phase < step)
        distance = uint32_t(0) - phase;
    else if (phase >= 0x80000000u && phase - 0x80000000u < step)
        distance = phase - 0x80000000u;
    else if (phase < 0x80000000u && 0x80000000u - phase < step)
        distance = 0x80000000u - phase;
    // The step is divided into 256 parts, so a step below 256 is left out to avoid dividing by 0.
    // On the edge itself the value drops to 0; halfway, at k = 128, a quarter is taken off.
    if (distance != UINT32_MAX && (step >> 8) != 0) {
        const uint32_t k = distance / (step >> 8);
        if (k <= 255)
            value -= static_cast<int>((static_cast<int64_t>(256 - k) * (256 - k) * value) >> 16);
    }
    return value;
}

int NoiseValue()
{
    Engine& engine = *bbc;
    Channel& channel = engine.channel[0];
    const int mode = channel.pitch;
    const int r = mode & 3;
    bool advance = false;
    // Pitches ending in 0, 1 or 2 shift the register every 4, 8 or 16 frames, about 11,025, 5,512
    // or 2,756 times a second.
    if (r < 3) {
        if (++engine.noise_count >= (4 << r)) {
            engine.noise_count = 0;
            advance = true;
        }
    } else {
        // With r at 3 the shift rate follows the pitch of channel 1, whether or not that channel
        // is sounding, since its increment outlasts the note.
        const uint32_t step = engine.channel[1].increment * 2;
        if (step == 0)
            return 0;
        const uint32_t before = engine.noise_phase;
        engine.noise_phase += step;
        // A sum smaller than its old value shows that the 32-bit phase has wrapped, which is the
        // moment to shift.
        advance = engine.noise_phase < before;
    }
    if (advance) {
        // With bit 2 of the pitch set, two bits are mixed into the feedback for noise. Otherwise
        // bit 0 goes round, and the single seed bit gives one pulse every 15 shifts.
        const uint32_t feedback = mode & 4 ? (engine.noise ^ (engine.noise >> 1)) & 1 : engine.noise & 1;
        engine.noise = (feedback << 14) | (engine.noise >> 1);
    }
    return engine.noise & 1 ? channel.amplitude : -channel.amplitude;
}

// Envelope bytes[0] from bytes[1] to bytes[13]; other numbers are ignored.
void BBCEnvelope(const std::array<uint8_t, 14>& bytes)
{
    Engine& engine = bbc_alloc();
    // Tick looks envelopes up by number at each step, so redefining one also changes notes that
    // are already using it.
    if (bytes[0] >= 1 && bytes[0] <= kEnvelopes)
        std::copy(bytes.begin() + 1, bytes.end(), engine.envelope[bytes[0]].begin());
}

bool AnySounding()
{
    // Queued notes count as well, so a note still waiting for its sync partners keeps the play
    // alive.
    return std::any_of(bbc->channel.begin(), bbc->channel.end(),
                       [](const Channel& channel) { return channel.active || channel.Queued() > 0; });
}

} // namespace

// Renders stereo frames of 4 bytes each and returns the number of 16-bit values. With no engine it
// writes silence and reports the source as finished.
int fillBBCBuffer(int16_t* buffer, int bytes)
{
    const int frames = bytes / 4;
    if (!bbc) {
        std::fill_n(buffer, 2 * frames, 0);
        playreadcomplete = 1;
        return 2 * frames;
    }
    for (int frame = 0; frame < frames; ++frame) {
        // Adding 100 per frame and subtracting 44,100 on overflow calls Tick exactly every 441
        // frames. The remainder carries over from one buffer to the next.
        bbc->tick = static_cast<uint16_t>(bbc->tick + kTicksPerSecond);
        if (bbc->tick > kRate - 1) {
            bbc->tick = static_cast<uint16_t>(bbc->tick - kRate);
            Tick();
        }
        int sum = 0;
        for (int number = 1; number < kChannels; ++number) {
            Channel& channel = bbc->channel[number];
            if (channel.active && channel.amplitude != 0)
                sum += ToneValue(channel);
        }
        if (bbc->channel[0].active && bbc->channel[0].amplitude != 0)
            sum += NoiseValue();
        // Four channels at 126 add up to 504, and 504 * 64 = 32,256 still fits in a sample.
        const auto sample = static_cast<int16_t>(std::clamp(sum * 64, -32768, 32767));
        buffer[2 * frame] = buffer[2 * frame + 1] = sample;
    }
    if (!AnySounding())
        playreadcomplete = 1;
    return 2 * frames;
}

// The codec takes the signed samples as they are, counted in bytes, hence the doubling. Other
// outputs have them converted in place and counted as 16-bit values.
void fillBBCSwing(int n)
{
    int16_t* buffer = PlayBuffer(n);
    int count = fillBBCBuffer(buffer, kBbcBufferBytes);
    if (HasCodec())
        count *= 2;
    else
        ConvertForOutput(buffer, count);
    wav_filesize = count;
    bcount[n] = count;
}

void BBCSoundReset()
{
    if (!bbc)
        return;
    // Silences the channels and empties their queues, but leaves the envelope definitions in place
    // for the next play.
    for (Channel& channel : bbc->channel) {
        channel.active = false;
        channel.read = channel.write;
        channel.amplitude = 0;
    }
    bbc->tick = 0;
}

void BBCSoundRelease()
{
    // The heap is about to be wiped, so the block is only forgotten.
    bbc = nullptr;
}

int BBCSoundFree(int channel)
{
    if (!bbc)
        return kQueueLength;
    // A channel number of 0 or more is reduced to its low two bits; a negative one asks for the
    // room in the fullest queue.
    if (channel >= 0)
        return kQueueLength - bbc->channel[channel & 3].Queued();
    int least = kQueueLength;
    for (const Channel& each : bbc->channel)
        least = std::min(least, kQueueLength - each.Queued());
    return least;
}

// PLAY BBC SOUND channel, amplitude, pitch, duration
void PlayBbcSound(Text text)
{
    const Arguments args(text, 8);
    if (args.size() != 4)
        StandardError(Err::ArgumentCount);
    const int word = static_cast<int>(args.Int(0, 0, 65535));
    const int amplitude = static_cast<int>(args.Int(1, -15, 16));
    const int pitch = static_cast<int>(args.Int(2, 0, 255));
    const int duration = static_cast<int>(args.Int(3, 0, 255));
    RequireState({Play::Off, Play::Stopping, Play::CodecOpen, Play::Bbc, Play::PausedBbc});

    // With no BBC sound in progress the leftovers of the last one are cleared and the note is
    // queued before the first buffer is rendered, so that buffer already contains it.
    if (CurrentlyPlaying != Play::Bbc && CurrentlyPlaying != Play::PausedBbc) {
        WAV_fnbr = 0;
        WAVInterrupt = nullptr;
        BBCSoundReset();
        BBCSoundQueue(word, amplitude, pitch, duration);
        audiorepeat = 1;
        setrate(PWM_FREQ);
        if (HasCodec())
            playimmediatevs1053(Play::Bbc);
        AllocatePlayBuffers(kBbcBufferBytes);
        fillBBCSwing(1);
        StartSwing(Play::Bbc, bcount[1]);
        return;
    }
    // The statement waits for room while the sound plays.
    while (BBCSoundQueue(word, amplitude, pitch, duration) < 0) {
        // A paused play renders nothing, so its queue wouldn't drain and the wait would have no
        // end.
        if (CurrentlyPlaying == Play::PausedBbc)
            error("Sound queue full");
        CheckAbort();
        routinechecks();
    }
    // The last fill may have found every channel silent, after which the wrap interrupt switches
    // itself off when the buffers run out. Clearing the flag and enabling the interrupt again gets
    // the new note rendered.
    if (playreadcomplete) {
        playreadcomplete = 0;
        wav_filesize = 1;
        EnableAudioInterrupt(true);
    }
}

// PLAY BBC ENVELOPE n, 13 values
void PlayBbcEnvelope(Text text)
{
    struct Range {
        int minimum, maximum;
    };
    // Entry 0 limits the envelope number, and the other 13 follow the byte order of the stored
    // shape. Negative values are stored as unsigned bytes and read back as signed ones: -1 is kept
    // as 255.
    static constexpr Range kRanges[14] = {{1, 16},     {0, 255},    {-128, 127}, {-128, 127}, {-128, 127},
                                          {0, 255},    {0, 255},    {0, 255},    {-127, 127}, {-127, 127},
                                          {-127, 127}, {-127, 127}, {0, 126},    {0, 126}};
    const Arguments args(text, 16);
    if (args.size() != 14)
        StandardError(Err::ArgumentCount);
    std::array<uint8_t, 14> bytes{};
    for (int n = 0; n < 14; ++n)
        bytes[n] = static_cast<uint8_t>(args.Int(n, kRanges[n].minimum, kRanges[n].maximum));
    BBCEnvelope(bytes);
}

} // namespace fw
