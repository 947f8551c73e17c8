/*
 * Keeps the shared state of PLAY consistent: which sound is on each of the ten channels, how loud
 * it is, and which routine the PLAY interrupt will run. Volumes are not stored as results but
 * worked out from level, side, gain and the mute flag, so ApplySoundVolumes must follow a change
 * of these for sounds that already play. StopAllSound clears what is playing, and ResetSoundState
 * builds on it for a new run.
 */
#include "host/interpreter/sound/sound_state.h"

#include "host/devices/models/core_link.h"
#include "host/interpreter/sound/sound_service.h"
#include "platform/sound_output.h"

#include <cmath>
#include <cstdio>

namespace host {
namespace {

const RunReset kReset{ResetSoundState};
const InterruptSource kInterrupt{InterruptPriority::Play, g_PlayInterrupt};

int SideVolume(int side)
{
    const SoundChannels& channels = g_SoundChannels;
    switch (side) {
    case 0:
        return channels.left_volume;
    case 1:
        return channels.right_volume;
    default:
        return (channels.left_volume + channels.right_volume) / 2;
    }
}

} // namespace

void StartHostSound()
{
    // A static local starts the engine on the first call only. A failure is remembered too, and
    // later calls do not try again.
    static const bool started = StartSoundEngine();
    g_SoundAvailable = started;
    platform::StartSoundOutput(); // again, should a run on a core have closed it
}

int GetChannelVolume(int channel)
{
    if (g_SoundMuted || channel < 0 || channel >= kSoundChannels)
        return 0;
    const SoundChannels& channels = g_SoundChannels;
    // Levels 0..25 become 0..100 percent. The tone channels 8 and 9 have no level and count as
    // 100.
    const int percent = channel >= kLeftToneChannel ? 100 : channels.level[channel] * 4;
    // Level 20 on the left at volume 50 with gain 0.5 gives 80 * 50 / 100 * 0.5 = 20.
    const double volume = std::trunc(percent * SideVolume(channels.side[channel]) / 100.0 * channels.gain[channel]);
    // A gain that is not finite must not reach the cast to int, whose result would be undefined.
    return std::isfinite(volume) ? static_cast<int>(std::clamp(volume, 0.0, 100.0)) : 0;
}

int GetMasterVolume()
{
    return g_SoundMuted ? 0 : (g_SoundChannels.left_volume + g_SoundChannels.right_volume) / 2;
}

void PlayChannelSound(int channel, SoundHandle sound)
{
    // 0 means that no sound could be made; what the channel plays now goes on.
    if (sound == 0)
        return;
    SoundChannels& channels = g_SoundChannels;
    if (channels.sound[channel] == sound && !g_SoundPaused && IsSoundPlaying(sound)) {
        SetSoundVolume(sound, GetChannelVolume(channel)); // keeps playing without a click
        return;
    }
    FreeChannelSound(channel);
    channels.sound[channel] = sound;
    PlaySound(sound, true, GetChannelVolume(channel));
}

void FreeChannelSound(int channel)
{
    SoundHandle& sound = g_SoundChannels.sound[channel];
    // Stops the sound but does not free it, since BuildToneWav may return the same handle again
    // for the same wave.
    if (sound != 0 && IsSoundValid(sound))
        StopSound(sound); // the tone cache owns it
    sound = 0;
}

void StopAllSound()
{
    SoundChannels& channels = g_SoundChannels;
    for (int channel = 0; channel < kSoundChannels; ++channel) {
        FreeChannelSound(channel);
        channels.gain[channel] = 1.0;
    }
    StopSoundFiles();
    CloseMidiOutput();
    StopSpeech();
    g_ToneEndTime = 0;
    channels.tone_time_left = 0;
    // Forgets the routines still waiting for a sound to end. g_PlayInterrupt, the one already
    // raised, is a different variable and is cleared in ResetSoundState.
    g_PlayInterrupts = {};
    g_PlayFolder = {};
    channels.module_path.clear();
    channels.play_state = "OFF";
    g_SoundPaused = false;
}

void ResetSoundState()
{
    StopAllSound();
    g_PlayInterrupt = {};
    g_SoundChannels.left_volume = 100;
    g_SoundChannels.right_volume = 100;
}

void StartTone(int side, double frequency)
{
    // `side` has to be 0 or 1, giving channel 8 or 9; 2 would point past the last channel.
    const int channel = kLeftToneChannel + side;
    // PLAY SAMPLE uses the same channels, so a gain it left behind must not colour the tone.
    g_SoundChannels.gain[channel] = 1.0;
    if (frequency < 1.0) {
        FreeChannelSound(channel); // 0 Hz is silence
        return;
    }
    g_SoundChannels.side[channel] = side;
    PlayChannelSound(channel, BuildToneWav(channel, 'S', frequency, side, 0.8));
}

void ApplySoundVolumes()
{
    const SoundChannels& channels = g_SoundChannels;
    for (int channel = 0; channel < kSoundChannels; ++channel) {
        if (channels.sound[channel] != 0)
            SetSoundVolume(channels.sound[channel], GetChannelVolume(channel));
    }
    // These have no side of their own and take the mean of both volumes: 100 and 50 give 75.
    for (const SoundHandle sound : {channels.file_sound, channels.module, channels.media_player}) {
        if (sound != 0)
            SetSoundVolume(sound, GetMasterVolume());
    }
}

void RaisePlayInterrupt(std::string& routine, bool keep)
{
    if (routine.empty())
        return;
    g_PlayInterrupt.routine = routine;
    g_PlayInterrupt.pending = true;
    // Clearing the caller's name makes the interrupt fire once; with `keep` the next raise finds
    // the routine still there.
    if (!keep)
        routine.clear();
}

} // namespace host

namespace host {

std::string FormatTrimmedDecimal(double x, int decimals)
{
    // Large enough for the longest double, 309 digits before the point, with its sign and a few
    // decimals.
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, x);
    std::string result = text;
    // Only digits after a point may go, or 440 with no decimals would shrink to 44.
    if (result.find('.') != std::string::npos) {
        while (result.ends_with('0'))
            result.pop_back();
        if (result.ends_with('.'))
            result.pop_back();
    }
    // A tiny negative number such as -0.001 rounds to "-0.00" and is trimmed to "-0".
    return result == "-0" ? "0" : result;
}

} // namespace host
