#include "firmware/usb/usb_sounds.h"

#include "firmware/sound/file_players.h"
#include "firmware/sound/player_state.h"
#include "firmware/usb/hid_slots.h"

namespace fw {

namespace {

constexpr int kRate = 8000;
constexpr int kHeaderBytes = 44;

// sin(2 pi x) for x in [0, 1), by a polynomial good to a few parts in a thousand: plenty for an 8-bit sample.
constexpr double SineOfTurns(double x)
{
    x -= static_cast<int>(x);
    const double sign = x < 0.5 ? 1 : -1;
    double t = x < 0.5 ? x : x - 0.5;            // 0 to 0.5, a half period
    t = t * 2 - 0.5;                             // -0.5 to 0.5 around the peak
    const double u = t * t * 9.8696044010893586; // (pi t)^2
    return sign * (1 - u / 2 + u * u / 24 - u * u * u / 720 + u * u * u * u / 40320);
}

constexpr void PutWord(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A chirp from one frequency to another with a short fade at both ends, as a complete WAV file.
template <size_t kBytes>
constexpr std::array<uint8_t, kBytes> Chirp(double from_hz, double to_hz)
{
    constexpr int kSamples = kBytes - kHeaderBytes;
    std::array<uint8_t, kBytes> wav{};
    uint8_t* h = wav.data();
    const char* tags = "RIFF"
                       "\0\0\0\0"
                       "WAVEfmt ";
    for (int i = 0; i < 16; ++i)
        h[i] = static_cast<uint8_t>(tags[i]);
    PutWord(h + 4, kBytes - 8, 4);
    PutWord(h + 16, 16, 4); // format chunk size
    PutWord(h + 20, 1, 2);  // PCM
    PutWord(h + 22, 1, 2);  // mono
    PutWord(h + 24, kRate, 4);
    PutWord(h + 28, kRate, 4); // bytes per second
    PutWord(h + 32, 1, 2);     // block alignment
    PutWord(h + 34, 8, 2);     // bits per sample
    h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
    PutWord(h + 40, kSamples, 4);
    constexpr int kFade = kRate / 100;
    double phase = 0;
    for (int n = 0; n < kSamples; ++n) {
        const double progress = static_cast<double>(n) / kSamples;
        phase += (from_hz + (to_hz - from_hz) * progress) / kRate;
        const int edge = n < kSamples - n ? n : kSamples - n;
        const double envelope = edge < kFade ? static_cast<double>(edge) / kFade : 1.0;
        wav[kHeaderBytes + n] = static_cast<uint8_t>(128 + 90 * envelope * SineOfTurns(phase));
    }
    return wav;
}

constexpr auto connect_wav = Chirp<3224>(600, 1800);
constexpr auto remove_wav = Chirp<3979>(1800, 500);

constinit int active = 0;

} // namespace

const std::array<uint8_t, 3224>& ConnectSound()
{
    return connect_wav;
}

const std::array<uint8_t, 3979>& RemoveSound()
{
    return remove_wav;
}

void USB_sound_service()
{
    if (active == 0) {
        const int flag = USBSoundFlag;
        if (flag == 0 || CurrentlyPlaying != Play::Off)
            return;
        if (flag > 0)
            PlayMemWav(connect_wav.data(), connect_wav.size());
        else
            PlayMemWav(remove_wav.data(), remove_wav.size());
        // Without an audio output nothing plays, and the event waits for one.
        if (CurrentlyPlaying != Play::Off)
            active = flag;
        return;
    }
    if (CurrentlyPlaying != Play::Off)
        return;
    if (USBSoundFlag == active)
        USBSoundFlag = 0;
    active = 0;
}

int testPSRAM()
{
    volatile uint32_t* window = reinterpret_cast<volatile uint32_t*>(0x11000000);
    constexpr uint32_t kWords = 0x40000 / 4;
    for (uint32_t i = 0; i < kWords; ++i)
        window[i] = i;
    for (uint32_t i = 0; i < kWords; ++i) {
        if (window[i] != i)
            return 0;
    }
    volatile uint32_t* last = reinterpret_cast<volatile uint32_t*>(0x117FFFFC);
    *last = 0x12345678;
    return *last == 0x12345678 ? 0x600000 : 0;
}

} // namespace fw
