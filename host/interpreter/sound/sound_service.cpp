// Beside the program: ends timed tones, renders the PLAY SAMPLE envelope, notices the end of files, modules and
// speech, steps through a folder and raises the PLAY interrupts.
#include "host/interpreter/sound/sound_service.h"

#include "host/devices/models/core_link.h"
#include "host/interpreter/sound/sound_sources.h"
#include "host/interpreter/sound/sound_state.h"
#include "platform/clock.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

namespace host {
namespace {

constexpr int64_t kSampleStepMs = 10;
// Time allowed past the computed end of an MP3 before FileHasEnded frees the player, even if it
// still reports that it is playing.
constexpr int64_t kMediaEndSlackMs = 700;

const BackgroundService kService{ServiceOrder::Sound, ServiceSound};

SoundHandle g_MidiOut = 0; // the real-time synthesiser while PLAY MIDI holds it

// Speech has two phases. While `pid` is set, espeak-ng is writing `wav_path`; then `pid` goes to 0
// and `sound` holds the result as it plays. Both at zero means no speech.
struct SpeechProcess {
    pid_t pid = 0;
    std::string wav_path;
    SoundHandle sound = 0; // what it said, while that plays
};
SpeechProcess g_SpeechProcess;

// The voices may finish at different times, and the interrupt waits for both. It comes once,
// because ServiceSound calls this only while the state is SAMPLE.
void ServiceSampleEnvelope(int64_t now)
{
    SoundChannels& channels = g_SoundChannels;
    for (int side = 0; side < 2; ++side) {
        SampleVoice& voice = g_SampleVoices[side];
        if (voice.finished)
            continue;
        bool done = false;
        const int channel = kLeftToneChannel + side;
        channels.gain[channel] = SampleEnvelopeLevel(side, now, done);
        if (done) {
            voice.finished = true;
            FreeChannelSound(channel);
        } else if (channels.sound[channel] != 0) {
            SetSoundVolume(channels.sound[channel], GetChannelVolume(channel));
        }
    }
    if (g_SampleVoices[0].finished && g_SampleVoices[1].finished) {
        channels.play_state = "OFF";
        RaisePlayInterrupt(g_PlayInterrupts.sample);
    }
}

// True when the speech has been said and heard.
bool SpeechHasEnded()
{
    SpeechProcess& speech = g_SpeechProcess;
    if (speech.pid != 0) {
        int status = 0;
        // With WNOHANG the call returns 0 at once while the child still runs, so the interpreter
        // is not held up.
        if (waitpid(speech.pid, &status, WNOHANG) == 0)
            return false;
        // The child has been reaped, so its number must be forgotten: StopSpeech would otherwise
        // kill whatever process the system had given it to since.
        speech.pid = 0;
        std::ifstream file(speech.wav_path, std::ios::binary);
        const std::vector<uint8_t> image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        speech.sound = LoadSoundImage(image);
        std::error_code error;
        std::filesystem::remove(speech.wav_path, error);
        if (speech.sound != 0) {
            PlaySound(speech.sound, false, GetMasterVolume());
            return false;
        }
        // A result that cannot be loaded counts as spoken, so the state still goes to OFF and the
        // interrupt is still raised.
        return true;
    }
    if (speech.sound != 0 && IsSoundPlaying(speech.sound))
        return false;
    return true;
}

// Frees a finished WAV or FLAC sound, or a finished MP3 or MIDI player, and reports each end once,
// since the handle is then zero.
bool FileHasEnded(int64_t now)
{
    SoundChannels& channels = g_SoundChannels;
    bool ended = false;
    if (channels.file_sound != 0 && !IsSoundPlaying(channels.file_sound)) {
        FreeSound(channels.file_sound);
        channels.file_sound = 0;
        ended = true;
    }
    if (channels.media_player != 0) {
        if (SoundPositionMs(channels.media_player) >= 1)
            channels.media_seen_playing = true;
        // An end time of 0 means none is known, as for a MIDI file; then only the player itself
        // tells when it is over.
        const bool past_end = channels.media_end_time != 0 && now >= channels.media_end_time;
        if (past_end || !IsSoundPlaying(channels.media_player)) {
            FreeSound(channels.media_player);
            channels.media_player = 0;
            ended = true;
        }
    }
    return ended;
}

} // namespace

// Timed tones are checked on every call, while the rest runs at most once every 10 ms and not
// during a pause. Each ending sets the state to OFF before it raises its interrupt.
void ServiceSound(int64_t)
{
    SoundChannels& channels = g_SoundChannels;
    const int64_t now = platform::ElapsedMilliseconds();
    // This can stand before the pause test because PauseResumeSound sets the end time of a paused
    // tone to 0.
    if (g_ToneEndTime != 0 && now >= g_ToneEndTime) {
        g_ToneEndTime = 0;
        FreeChannelSound(kLeftToneChannel);
        FreeChannelSound(kLeftToneChannel + 1);
        channels.play_state = "OFF";
        RaisePlayInterrupt(g_PlayInterrupts.tone, true);
    }
    if (g_SoundPaused || now < channels.next_sample_time)
        return;
    // Counted from now and not from the time that was due, so a late call is not followed by a
    // burst of steps to catch up.
    channels.next_sample_time = now + kSampleStepMs;

    if (channels.play_state == "SAMPLE")
        ServiceSampleEnvelope(now);

    if ((g_SpeechProcess.pid != 0 || g_SpeechProcess.sound != 0) && SpeechHasEnded()) {
        StopSpeech();
        channels.play_state = "OFF";
        RaisePlayInterrupt(g_PlayInterrupts.speech);
    }

    // A module with an interrupt plays once, and the player says when it has finished.
    if (channels.module != 0 && !g_PlayInterrupts.module.empty() && !IsSoundPlaying(channels.module)) {
        StopSoundFiles();
        channels.module_path.clear();
        channels.play_state = "OFF";
        RaisePlayInterrupt(g_PlayInterrupts.module);
    }

    if (!FileHasEnded(now))
        return;
    PlayFolder& folder = g_PlayFolder;
    // The index counts the files already tried: with 3 files and an index of 1, files[1] is
    // started and the index becomes 2. It moves on before the start, so a file that will not load
    // is passed over. The state also names the kind of file, so it must stay unchanged until the
    // folder is done.
    while (!folder.files.empty() && folder.index < static_cast<int>(folder.files.size())) {
        ++folder.index;
        if (StartSoundFile(channels.play_state, folder.files[static_cast<size_t>(folder.index - 1)]))
            return;
    }
    // Reached when no file is left, or directly after a single file, so a folder raises its
    // interrupt once, at its end.
    channels.play_state = "OFF";
    folder = {};
    RaisePlayInterrupt(g_PlayInterrupts.file);
}

double SampleEnvelopeLevel(int side, int64_t now, bool& done)
{
    const SampleVoice& voice = g_SampleVoices[side];
    if (voice.release_start != 0) {
        const double e = static_cast<double>(now - voice.release_start);
        // A release of 0 ends the note at once and does not reach the division below. Otherwise a
        // release of 300 ms from level 0.6 stands at 0.4 after 100 ms.
        if (voice.release == 0 || static_cast<double>(voice.release) <= e) {
            done = true;
            return 0.0;
        }
        return voice.release_level * (1.0 - e / static_cast<double>(voice.release));
    }
    const double e = static_cast<double>(now - voice.start_time);
    const auto attack = static_cast<double>(voice.attack);
    const auto decay = static_cast<double>(voice.decay);
    if (attack > e)
        return e / attack;
    // The attack is over by this point, so a decay of 0 fails the test and is not divided by.
    if (e < attack + decay)
        return 1.0 - (1.0 - voice.sustain) * (e - attack) / decay;
    // With no sustain level the note ends after its decay, without PLAY RELEASE.
    if (voice.sustain <= 0)
        done = true;
    return voice.sustain;
}

// False means the file could not be loaded as its kind, and ServiceSound then tries the next one
// in the folder. True can also mean silence: no sound available, no synthesiser for a MIDI file,
// or a kind not handled here.
bool StartSoundFile(std::string_view kind, const std::string& path)
{
    SoundChannels& channels = g_SoundChannels;
    g_SoundPaused = false;
    if (!g_SoundAvailable)
        return true;
    if (kind == "WAV" || kind == "FLAC" || kind == "MP3") {
        int64_t length_ms = 0;
        const SoundHandle sound = LoadSoundSource(OpenSoundFile(path, length_ms));
        if (sound == 0)
            return false;
        if (kind == "MP3") {
            channels.media_player = sound;
            channels.media_path = path;
            channels.media_seen_playing = false;
            // A file of 3000 ms started at 10000 ms gets 13700 as its latest end.
            channels.media_end_time =
                length_ms >= 1 ? platform::ElapsedMilliseconds() + length_ms + kMediaEndSlackMs : 0;
        } else {
            channels.file_sound = sound;
        }
        PlaySound(sound, false, GetMasterVolume());
        return true;
    }
    if (kind == "MODFILE") {
        // Whether the module has an interrupt is read at this moment, so the routine must be
        // stored before this call.
        const SoundHandle module = LoadSoundSource(OpenModule(path, g_PlayInterrupts.module.empty()));
        if (module == 0)
            return false;
        channels.module = module;
        channels.module_path = path;
        PlaySound(module, false, GetMasterVolume());
        return true;
    }
    if (kind == "MIDIFILE") {
        {
            // A Standard MIDI File begins with MThd. It is checked here because a failed OpenSynth
            // load below counts as success, which would hide a file of the wrong type.
            std::ifstream probe(path, std::ios::binary);
            char magic[4] = {};
            if (!probe.read(magic, 4) || std::string_view(magic, 4) != "MThd")
                return false;
        }
        // Without a sound font the file is passed over in silence.
        const SoundHandle player = LoadSoundSource(OpenSynth(path));
        if (player == 0)
            return true;
        channels.media_player = player;
        channels.media_path = path;
        channels.media_seen_playing = false;
        // Also clears the end time of an earlier MP3, which would otherwise cut this file off.
        channels.media_end_time = 0;
        PlaySound(player, false, GetMasterVolume());
        return true;
    }
    return true;
}

// Leaves the state, the interrupts and the folder list alone, so callers deal with those
// themselves. Handles are zeroed as they go, so a second call finds nothing to free.
void StopSoundFiles()
{
    SoundChannels& channels = g_SoundChannels;
    for (SoundHandle* sound : {&channels.file_sound, &channels.module, &channels.media_player}) {
        if (*sound != 0) {
            FreeSound(*sound);
            *sound = 0;
        }
    }
    for (SoundHandle& sample : channels.sample_sounds) {
        if (sample != 0 && IsSoundValid(sample))
            StopSound(sample); // the module-sample cache owns it
        sample = 0;
    }
}

void PauseResumeSound(bool pause)
{
    SoundChannels& channels = g_SoundChannels;
    const int64_t now = platform::ElapsedMilliseconds();
    for (const SoundHandle sound : channels.sound) {
        if (sound != 0)
            PauseSound(sound, pause);
    }
    for (const SoundHandle sound : {channels.file_sound, channels.module, channels.media_player, g_MidiOut,
                                    g_SpeechProcess.sound}) {
        if (sound != 0)
            PauseSound(sound, pause);
    }
    // A pause turns the end time into time left, and a resume counts that from the new clock: an
    // end of 5200 paused at 5000 leaves 200, and resuming at 9000 gives 9200. A second pause finds
    // no end time and keeps what was saved.
    const auto keep_time = [&](int64_t& end, int64_t& left) {
        if (pause && end != 0) {
            // At least 1, because 0 would read as nothing saved and the end would be lost on
            // resume.
            left = std::max<int64_t>(end - now, 1);
            end = 0;
        } else if (!pause && left != 0) {
            end = now + left;
            left = 0;
        }
    };
    keep_time(channels.media_end_time, channels.media_time_left);
    keep_time(g_ToneEndTime, channels.tone_time_left);
    if (pause)
        ResetMidiOutput(); // no note hangs
    g_SoundPaused = pause;
}

// Meant for a file that has just started, since the whole position comes off the end time:
// skipping to 20000 in a file of 60000 ms leaves 40000 to play.
void SkipMediaTo(int64_t position_ms)
{
    SoundChannels& channels = g_SoundChannels;
    WithSoundSource(channels.media_player, [&](SoundSource& source) { SkipSoundFile(source, position_ms); });
    if (channels.media_end_time != 0)
        channels.media_end_time -= position_ms;
}

// Opens the source for its length alone and lets it go; the result is 0 if OpenSoundFile sets
// none.
int64_t GetMediaFileLength(const std::string& path)
{
    int64_t length_ms = 0;
    OpenSoundFile(path, length_ms);
    return length_ms;
}

// Uses the synthesiser already open if there is one. After a failure the handle is still 0, so the
// next call tries again.
bool OpenMidiOutput()
{
    if (g_MidiOut != 0)
        return true;
    StartHostSound();
    g_MidiOut = LoadSoundSource(OpenSynth({}));
    if (g_MidiOut != 0)
        PlaySound(g_MidiOut, false, GetMasterVolume());
    return g_MidiOut != 0;
}

void CloseMidiOutput()
{
    if (g_MidiOut == 0)
        return;
    ResetMidiOutput();
    FreeSound(g_MidiOut);
    g_MidiOut = 0;
}

bool IsMidiOutputOpen()
{
    return g_MidiOut != 0;
}

void SendMidiShortMessage(uint32_t message)
{
    // Messages that arrive while muted or paused are dropped, not kept for later.
    if (g_MidiOut == 0 || g_SoundMuted || g_SoundPaused)
        return;
    WithSoundSource(g_MidiOut, [message](SoundSource& synth) { SendSynthMessage(synth, message); });
}

void ResetMidiOutput()
{
    if (g_MidiOut != 0)
        WithSoundSource(g_MidiOut, [](SoundSource& synth) { ResetSynth(synth); });
}

// Returns once the text has been handed to espeak-ng; SpeechHasEnded later collects the file it
// writes and plays it. On failure no child is left running and any temporary file has been
// removed.
bool StartSpeech(const std::string& text, int words_per_minute)
{
    StopSpeech();
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        return false;
    std::string path = (folder / "quillon-speech-XXXXXX").string();
    // Creates the file and writes its real name over the X characters in `path`. Only the name is
    // needed, so the descriptor is closed again.
    const int file = mkstemp(path.data());
    if (file < 0)
        return false;
    close(file);
    int pipe_ends[2];
    // O_CLOEXEC keeps the write end out of the child, which would otherwise hold its own input
    // open and wait for an end that does not come. The copy made on standard input does not carry
    // the flag.
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
        std::filesystem::remove(path, error);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The text goes on standard input: no shell sees it, and nothing of it can become an option.
    const std::string speed = std::to_string(words_per_minute);
    std::vector<std::string> words = {"espeak-ng", "-s", speed, "-w", path};
    std::vector<char*> arguments;
    // The pointers lead into the strings of `words`, so that vector must stay alive and unchanged
    // until the spawn has been made.
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "espeak-ng", &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the host's read end closed, writing to a child that has quit fails instead of filling a
    // pipe that nobody reads.
    close(pipe_ends[0]);
    if (failed != 0) {
        close(pipe_ends[1]);
        std::filesystem::remove(path, error);
        return false;
    }
    std::string spoken;
    for (const char c : text) {
        if (c != '"')
            spoken += c;
    }
    spoken += '\n';
    const struct sigaction ignore{};
    struct sigaction previous{};
    struct sigaction quiet = ignore;
    quiet.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &quiet, &previous); // a synthesiser that quits early must not end the host
    for (size_t at = 0; at < spoken.size();) {
        // One call may take only part of the text, so the loop goes on from where it stopped. An
        // error drops the rest.
        const ssize_t written = write(pipe_ends[1], spoken.data() + at, spoken.size() - at);
        if (written <= 0)
            break;
        at += static_cast<size_t>(written);
    }
    sigaction(SIGPIPE, &previous, nullptr);
    // This tells espeak-ng that its input is complete.
    close(pipe_ends[1]);
    g_SpeechProcess = {pid, path, 0};
    return true;
}

void StopSpeech()
{
    SpeechProcess& speech = g_SpeechProcess;
    if (speech.pid != 0) {
        kill(speech.pid, SIGKILL);
        // Reaps the child so that no zombie is left, and makes sure it has stopped writing before
        // its file is removed below.
        waitpid(speech.pid, nullptr, 0);
    }
    if (speech.sound != 0)
        FreeSound(speech.sound);
    if (!speech.wav_path.empty()) {
        std::error_code error;
        std::filesystem::remove(speech.wav_path, error);
    }
    speech = {};
}

bool IsSpeechRunning()
{
    return g_SpeechProcess.pid != 0 || g_SpeechProcess.sound != 0;
}

} // namespace host
