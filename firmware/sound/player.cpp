/*
 * Runs the PLAY statement and the life cycle of the single audio player. cmd_play picks one
 * handler by keyword; steering forms mostly change CurrentlyPlaying, whose value the other
 * functions here act on. While a source plays, PollAudioPlayer and CheckAudio keep calling the
 * refill, and audio_checks ends the play once its data has run out. CloseAudio ends one early and
 * must stop the output before it frees buffers and decoders. Both endings finish in SignalEnd,
 * which flags the program's end routine.
 */
#include "firmware/sound/player.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "firmware/interpreter/basic.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/sdk/pwm.h"
#include "firmware/sound/audio_interrupt.h"
#include "firmware/sound/file_players.h"
#include "firmware/sound/output_path.h"
#include "firmware/sound/play_forms.h"
#include "firmware/sound/tones.h"
#include "firmware/sound/vs1053.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/flash/flash_writer.h"
#include "firmware/system/console/console.h"
#include "firmware/system/time/timers.h"

namespace fw {

constinit bool optionfastaudio = false;

namespace {

constexpr int kMidLevel = 2000;
constexpr int kRampSteps = 100;

struct PauseStep {
    Play playing;
    Play paused;
};
// MIDI files and streams have no pair here, so PAUSE raises its error for them and leaves them
// playing.
constexpr PauseStep kPauses[] = {
    {Play::Tone, Play::PausedTone},   {Play::Sound, Play::PausedSound},   {Play::Wav, Play::PausedWav},
    {Play::Flac, Play::PausedFlac},   {Play::Mp3, Play::PausedMp3},       {Play::Mod, Play::PausedMod},
    {Play::Array, Play::PausedArray}, {Play::Sample, Play::PausedSample}, {Play::Bbc, Play::PausedBbc},
};

bool IsSynthesised(Play state)
{
    return state == Play::Tone || state == Play::Sound || state == Play::Array || state == Play::Sample ||
           state == Play::Bbc;
}

void CloseAudioFile()
{
    // 0 stands for no file. Clearing the number after the close makes a second call do nothing.
    if (WAV_fnbr != 0)
        ForceFileClose(WAV_fnbr);
    WAV_fnbr = 0;
}

void SignalEnd()
{
    WAVcomplete = true;
    if (WAVInterrupt)
        IntSignal();
}

// Falls back from the last levels to the mid level in equal steps, so that stopping does not click.
void RampToMidLevel()
{
    // One sample period less a microsecond: 22 - 1 = 21 at a PWM_FREQ of 44100, so the 101 steps
    // take a little over 2 ms.
    const int period_us = 1'000'000 / PWM_FREQ - 1;
    const int last_left = LastLeftLevel();
    const int last_right = LastRightLevel();
    for (int step = 0; step <= kRampSteps; ++step) {
        const auto towards = [step](int last) {
            // Step 0 repeats the last level and step 100 gives exactly 2000; from 3000, step 50
            // gives 2000 + 1000 * 50 / 100 = 2500. Multiplying before dividing matters, as (100 -
            // step) / 100 alone is 0 from step 1 on.
            return static_cast<uint16_t>(kMidLevel - (kMidLevel - last) * (kRampSteps - step) / kRampSteps);
        };
        AudioOutput(towards(last_left), towards(last_right));
        uSec(period_us);
    }
    CurrentlyPlaying = Play::Stopping;
    uSec(2 * period_us);
    if (AudioCurrentRate != PWM_FREQ) {
        AudioCurrentRate = PWM_FREQ;
        if (PWM_FREQ != -1)
            apply_audio_rate(PWM_FREQ);
    }
}

// ---- The forms that steer the player ----

// PLAY STOP
void Stop(Text)
{
    // With nothing playing, STOP leaves the album and a loaded sound table alone, while CLOSE
    // always drops them.
    if (CurrentlyPlaying != Play::Off)
        CloseAudio(true);
}

// PLAY CLOSE
void Close(Text)
{
    CloseAudio(true);
}

// PLAY PAUSE
void Pause(Text)
{
    // Pausing changes only the state. Buffers, file and counters stay as they are, so RESUME just
    // puts the old state back.
    if (IsPaused(CurrentlyPlaying))
        return;
    for (const PauseStep& step : kPauses) {
        if (CurrentlyPlaying == step.playing) {
            CurrentlyPlaying = step.paused;
            return;
        }
    }
    error("Nothing playing");
}

// PLAY RESUME
void Resume(Text)
{
    for (const PauseStep& step : kPauses) {
        if (CurrentlyPlaying == step.paused) {
            CurrentlyPlaying = step.playing;
            return;
        }
    }
    error("Nothing to resume");
}

// PLAY VOLUME left [, right]
void Volume(Text text)
{
    const Arguments args(text, 2);
    if (args.items() == 0)
        StandardError(Err::ArgumentCount);
    if (args.Has(0))
        vol_target_left = static_cast<int>(args.Int(0, 0, 100));
    if (args.items() == 3 && args.Has(1))
        vol_target_right = static_cast<int>(args.Int(1, 0, 100));
    // In mono the right side repeats the left, so unequal targets need separate sides. Equal
    // targets later do not bring mono back.
    if (CurrentlyPlaying == Play::Tone && mono && vol_target_left != vol_target_right)
        mono = false;
    // The VS1053 takes its data unconverted, so no conversion moves the volumes towards their
    // targets. They jump at once, with the audio interrupt off while the chip is told.
    if (HasCodec() && CurrentlyPlaying != Play::Off) {
        vol_left = vol_target_left;
        vol_right = vol_target_right;
        EnableAudioInterrupt(false);
        setVolumes(vol_left, vol_right);
        StartAudioSlice();
    }
}

void RequirePlayingFile()
{
    if (!PlaysFile(CurrentlyPlaying))
        error("Nothing to play");
}

void AtPromptSay(const char* text)
{
    // CurrentLinePtr is null at the prompt; a running program gets no message.
    if (!CurrentLinePtr)
        KXPrintf("%s\r\n", text);
}

// PLAY NEXT
void Next(Text)
{
    RequirePlayingFile();
    // trackstoplay is the last index, not a count: for three tracks it is 2, and NEXT on track 2
    // stays there.
    if (trackplaying >= trackstoplay)
        AtPromptSay("Last track is playing");
    else
        PlayAlbumTrack(trackplaying + 1);
}

// PLAY PREVIOUS
void Previous(Text)
{
    RequirePlayingFile();
    if (trackplaying == 0)
        AtPromptSay("First track is playing");
    else
        PlayAlbumTrack(trackplaying - 1);
}

void BbcSound(Text text)
{
    static constexpr Subcommand kForms[] = {{"SOUND", PlayBbcSound}, {"ENVELOPE", PlayBbcEnvelope}};
    if (!TrySubcommand(text, kForms))
        StandardError(Err::UnknownCommand);
}

constexpr auto kOnRp2350 = [](void (*form)(Text)) { return kEdition.is_rp2350 ? form : nullptr; };

// Tried in order; a keyword matches only as a whole word, so MIDI is not MIDIFILE.
constexpr Subcommand kForms[] = {
    {"LOAD SOUND", LoadSound},
    {"NEXT", Next},
    {"PREVIOUS", Previous},
    {"PAUSE", Pause},
    {"RESUME", Resume},
    {"CLOSE", Close},
    {"VOLUME", Volume},
    {"TONE", PlayTone},
    {"ARRAY", PlayArray},
    {"SAMPLE", kOnRp2350(PlaySample)},
    {"RELEASE", kOnRp2350(PlayRelease)},
    {"BBC", BbcSound},
    {"SOUND", PlaySound},
    {"WAV", PlayWav},
    {"FLAC", PlayFlac},
    {"NOTE", PlayNote},
    {"STREAM", PlayStream},
    {"MIDI", PlayMidi},
    {"MIDIFILE", PlayMidiFile},
    {"HALT", PlayHalt},
    {"CONTINUE", PlayContinue},
    {"MP3", PlayMp3},
    {"MODFILE", PlayModFile},
    {"MODSAMPLE", PlayModSample},
};

} // namespace

// PLAY form ...
void cmd_play()
{
    // STOP is tried before the output test, so it raises no error when no audio is configured.
    if (const Text rest = checkstring(cmdline, "STOP"))
        return Stop(rest);
    if (!HasAudioOutput())
        error("Audio not enabled");
    if (!TrySubcommand(cmdline, kForms))
        StandardError(Err::UnknownCommand);
}

void RequireState(std::initializer_list<Play> accepted)
{
    if (std::find(accepted.begin(), accepted.end(), CurrentlyPlaying) == accepted.end())
        error("Sound output in use for $", PlayingStr[static_cast<int>(CurrentlyPlaying)]);
}

void CloseOpenCodec()
{
    // CloseAudio frees the album, clears WAVfilename and sets the end flag, so this has to run
    // before a file form fills those in.
    if (CurrentlyPlaying == Play::CodecOpen)
        CloseAudio(true);
}

void SetEndInterrupt(Text argument)
{
    // A flag left by the previous play would make the new routine due at once. Both fields are
    // cleared before the prompt check, so its error leaves no old routine registered.
    WAVcomplete = false;
    WAVInterrupt = nullptr;
    if (!argument || !*argument)
        return;
    if (!CurrentLinePtr)
        error("No program running");
    WAVInterrupt = GetIntAddress(argument);
    IntSignal();
}

void StopAudio()
{
    if (CurrentlyPlaying == Play::Off) {
        SoundPlay = 0;
        return;
    }
    // The ramp writes levels straight to the output; with the interrupt still on, samples would
    // land between them.
    EnableAudioInterrupt(false);
    uSec(100);
    if (!HasI2sOutput())
        RampToMidLevel();
    ppos = 0;
    CurrentlyPlaying = Play::Off;
    SoundPlay = 0;
}

void CloseAudio(bool forget_album)
{
    // Read before StopAudio turns the state to Off, because it decides below whether an end is
    // signalled.
    const Play was = CurrentlyPlaying;
    if (!HasI2sOutput()) {
        wav_filesize = 0;
        bcount[1] = 0;
        bcount[2] = 0;
        // At 0 this makes a later audio_checks return at once, so the same play is not ended
        // twice.
        playreadcomplete = 0;
        nextbuf = 0;
        swingbuf = 0;
    }
    StopAudio();
    // A volume change still under way is completed here, so the next play starts at the targets.
    vol_left = vol_target_left;
    vol_right = vol_target_right;
    if (CurrentlyPlaying == Play::CodecOpen)
        CurrentlyPlaying = Play::Off;
    CloseAudioFile();
    FreePlayBuffers();
    ResetSynthesis();
    ReleaseDecoder();
    ReleaseModule();
    if (forget_album) {
        FreeMemorySafe(&alist);
        trackstoplay = trackplaying = 0;
    }
    WAVfilename[0] = 0;
    // A play that has already ended has had its end signalled.
    if (was != Play::Off)
        SignalEnd();
    FSerror = 0;
    BBCSoundReset();
    CloseCodec();
    AudioCurrentRate = -1;
}

void audio_checks()
{
    // The data can be fully read while a buffer still plays, so both counts must be 0 too.
    if (playreadcomplete != 1 || bcount[1] != 0 || bcount[2] != 0)
        return;
    // Until the codec has drained to 32 or less, playreadcomplete stays 1 and a later call tries
    // again.
    if (HasCodec() && VSbuffer > 32)
        return;
    playreadcomplete = 0;
    const Play was = CurrentlyPlaying;
    ReleaseDecoder();
    ReleaseModule();
    FreePlayBuffers();
    FreeMemorySafe(&alist);
    if (HasCodec()) {
        EnableAudioInterrupt(false);
        CurrentlyPlaying = Play::Off;
    } else {
        StopAudio();
    }
    if (!IsSynthesised(was))
        CloseAudioFile();
    SignalEnd();
}

void audio_refuse(const char* message, int value)
{
    // error does not return, so the decoder and file have to go first.
    ReleaseDecoder();
    CloseAudioFile();
    error(message, value);
}

void CheckAudio()
{
    // A flash write holds the interrupts off, and the refill may read a file.
    if (irqs_off_zedu)
        return;
    switch (CurrentlyPlaying) {
    case Play::Wav:
    case Play::Flac:
    case Play::Mp3:
    case Play::Midi:
    case Play::Mod:
    case Play::Array:
    case Play::Sound:
    case Play::Tone:
    case Play::Bbc:
    case Play::Sample: checkWAVinput(); break;
    default: break;
    }
}

bool PlayAlbumTrack(int index)
{
    if (!alist || index > trackstoplay || index < 0)
        return false;
    // Recorded before the file type is known, so it moves even when the entry proves unplayable
    // and the result is false.
    trackplaying = index;
    const char* entry = alist[index];
    const char* dot = std::strrchr(entry, '.');
    if (!dot)
        return false;
    if (strcasecmp(dot, ".wav") == 0)
        wavcallback(entry);
    else if (strcasecmp(dot, ".flac") == 0)
        flaccallback(entry);
    else if (strcasecmp(dot, ".mp3") == 0)
        mp3callback(entry, 0);
    else if (strcasecmp(dot, ".mid") == 0 || strcasecmp(dot, ".midi") == 0)
        midicallback(entry);
    else
        return false;
    return true;
}

bool OptionLetter(Text text, const char* letter)
{
    const Text rest = checkstring(text, letter);
    return rest && *rest == 0;
}

void PollAudioPlayer()
{
    // With the state Off but playreadcomplete still set, the refill has to run once more, as its
    // first step is what ends the play.
    if (CurrentlyPlaying != Play::Off || playreadcomplete)
        checkWAVinput();
}

InterruptRoutine PlayInterruptDue()
{
    return TakeFlaggedRoutine(WAVInterrupt, WAVcomplete);
}

void ForgetPlayInterrupt()
{
    WAVInterrupt = nullptr;
    WAVcomplete = false;
}

const char* PlayerStateName()
{
    return PlayingStr[static_cast<int>(CurrentlyPlaying)];
}

const char* PlayingTrackName()
{
    // A paused file also reports OFF, although WAVfilename still holds its name.
    switch (CurrentlyPlaying) {
    case Play::Wav:
    case Play::Flac:
    case Play::Mp3:
    case Play::Midi:
    case Play::Mod: return WAVfilename;
    default: return "OFF";
    }
}

} // namespace fw
