/*
 * Holds the player's shared variables with their power-on values and works out the kind of output
 * from the option record. The output tests read Option on every call, so nothing has to be
 * refreshed when it changes. PWM excludes both I2S and the codec.
 */
#include "firmware/sound/player_state.h"

#include "firmware/system/options/option_record.h"

namespace fw {

constinit volatile Play CurrentlyPlaying = Play::Off;
// Indexed by the value of Play, so the order must follow the enum: Wav is 13, and so is "WAV".
// Entries 17 and 22 are empty.
constinit const char* const PlayingStr[24] = {
    "PAUSED TONE", "PAUSED FLAC",   "PAUSED MP3", "PAUSED SOUND", "PAUSED MOD", "PAUSED ARRAY",
    "PAUSED WAV",  "PAUSED SAMPLE", "PAUSED BBC", "OFF",          "OFF",        "TONE",
    "SOUND",       "WAV",           "FLAC",       "MP3",          "MIDI",       "",
    "MOD",         "STREAM",        "ARRAY",      "SAMPLE",       "",           "BBC"};

constinit InterruptRoutine WAVInterrupt = nullptr;
constinit volatile bool WAVcomplete = false;
constinit char WAVfilename[kTrackNameSize] = {};
constinit char (*alist)[kTrackNameSize] = nullptr;
constinit int trackstoplay = 0;
constinit int trackplaying = 0;

// No volume is given at power-on, and zero would be silence.
constinit int vol_left = 100;
constinit int vol_right = 100;
constinit int vol_target_left = 100;
constinit int vol_target_right = 100;
constinit int WAV_fnbr = 0;

// Volume 50 gives 656, so a swing of 1000 becomes 1000 * 656 / 2000 = 328; volume 100 gives 2000
// and leaves it unchanged.
constinit const std::array<int, 101> mapping = {
    0,    4,    11,   18,   25,   33,   41,   49,   57,   66,   75,   84,   93,   103,  113,  123,  134,
    145,  156,  167,  179,  191,  203,  216,  228,  241,  255,  268,  282,  296,  311,  325,  340,  355,
    371,  387,  403,  419,  436,  453,  470,  487,  505,  523,  541,  560,  578,  597,  617,  636,  656,
    676,  697,  718,  738,  760,  781,  803,  825,  847,  870,  893,  916,  940,  963,  987,  1012, 1036,
    1061, 1086, 1111, 1137, 1163, 1189, 1216, 1242, 1269, 1297, 1324, 1352, 1380, 1408, 1437, 1466, 1495,
    1525, 1554, 1584, 1615, 1645, 1676, 1707, 1739, 1770, 1802, 1834, 1867, 1900, 1933, 1966, 2000};

bool PlaysFile(Play state)
{
    return state == Play::Wav || state == Play::Flac || state == Play::Mp3 || state == Play::Midi;
}

bool HasPwmOutput()
{
    return Option.AUDIO_L != 0 && !Option.audio_i2s_bclk;
}
bool HasI2sOutput()
{
    return Option.audio_i2s_bclk != 0;
}
bool HasCodec()
{
    return Option.AUDIO_MISO_PIN != 0 && !Option.AUDIO_L;
}
bool HasAudioOutput()
{
    // AUDIO_CLK_PIN alone is enough, so this can be true while the three tests above are false.
    return Option.AUDIO_L || Option.AUDIO_CLK_PIN || Option.audio_i2s_bclk;
}

} // namespace fw
