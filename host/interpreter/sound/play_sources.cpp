// PLAY of files, folders, module samples, speech and MIDI.
#include "common/text/encoding.h"
#include "host/devices/models/board.h"
#include "host/devices/models/core_link.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/sound/play_forms.h"
#include "host/interpreter/sound/sound_service.h"
#include "host/interpreter/sound/sound_state.h"
#include "host/interpreter/storage/drive_paths.h"
#include "platform/clock.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace host {
namespace {

namespace fs = std::filesystem;

// Gives a reference, so the forms below also assign through it. It holds the name of the form that
// plays, and HALT, MODSAMPLE, NOTE and MIDI CMD test it before they act.
std::string& PlayState()
{
    return g_SoundChannels.play_state;
}

// Takes either slash as a separator: "music/a.mp3" gives "a.mp3", and a name without one comes
// back whole.
std::string FilePart(std::string_view path)
{
    const size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Lower(std::string text)
{
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 would be as plain char.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Without the dot: "MODFILE" gives "mod" and "FLAC" gives "flac".
std::string ExtensionOf(const std::string& form)
{
    if (form == "MIDIFILE")
        return "mid";
    if (form == "MODFILE")
        return "mod";
    return Lower(form);
}

bool IsFolder(const std::string& path)
{
    // With an error code, a path that can't be examined counts as no folder instead of throwing.
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

bool IsPlainFile(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

// Reads the whole statement and resolves the path before it stops anything, so a syntax or path
// error leaves the current sound playing. An error found after StopAllSound, such as a missing
// file, leaves silence.
void PlayFile(const std::string& form)
{
    if (!Require(form != "MP3" || g_Board.rp2350, "PLAY MP3 is only on the RP2350 (Zedu 2)"))
        return;
    const std::string name = EvalUtf8String();
    std::string routine;
    if (!ErrorPending() && AcceptText(",")) {
        // After the comma a module may have a number or a routine's name; the first character
        // decides which.
        if (form == "MODFILE" && !IsNameStartChar(PeekChar()))
            EvalNumber(); // a module's volume or loop count, which the player does not take
        else
            routine = ScanPlayInterruptName();
    }
    if (!ExpectStatementEnd())
        return;
    const std::string extension = ExtensionOf(form);
    std::string path = ResolveBasicPath(name);
    if (ErrorPending())
        return;
    std::string shown = name;
    // The extension is added only when the last part of the name has no dot: "song" becomes
    // "song.mp3", while "v1.2" is looked up as it stands. Folders are tested first, so that
    // "music" isn't turned into "music.mp3".
    if (!IsFolder(path) && FilePart(name).find('.') == std::string::npos) {
        shown = name + "." + extension;
        path = ResolveBasicPath(shown);
        if (ErrorPending())
            return;
    }
    StopAllSound();
    std::string first = path;
    if (IsFolder(path)) {
        if (!Require(form != "MODFILE", "PLAY MODFILE: give a file, not a folder"))
            return;
        std::vector<std::string> files;
        std::error_code error;
        // Only the folder itself is listed, not its subfolders. If it can't be opened the loop
        // doesn't run, and the empty list raises the error below.
        for (const auto& entry : fs::directory_iterator(path, error)) {
            if (entry.is_regular_file(error) && Lower(entry.path().extension().string()) == "." + extension)
                files.push_back(entry.path().string());
        }
        // Directory order is unspecified, so the list is sorted without regard to case; this is
        // the order that NEXT and PREVIOUS follow.
        std::ranges::sort(files, [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
        if (!Require(!files.empty(), "PLAY " + form + ": no ." + extension + " files in " + name))
            return;
        g_PlayFolder.files = files;
        // Counts from 1, so file `index` is element index - 1 of the list.
        g_PlayFolder.index = 1;
        first = files.front();
    } else if (!Require(IsPlainFile(path), "File not found: " + name)) {
        return;
    }
    if (form == "MODFILE")
        g_PlayInterrupts.module = routine; // the player loops a module that nobody waits for
    if (!StartSoundFile(form, first)) {
        // The folder list and the module's routine were set before the start was tried, so a
        // failure has to take them back. The routine for other files is set only after a
        // successful start.
        g_PlayFolder = {};
        g_PlayInterrupts.module.clear();
        SetInterpreterError("PLAY " + form + ": Quillon can't read " + FilePart(first));
        return;
    }
    PlayState() = form;
    if (form != "MODFILE")
        g_PlayInterrupts.file = routine;
    SetStatusText("PLAY " + form + " " + FilePart(first));
}

// Steps through the list that PlayFile left. At file 3 of 3, NEXT works out index 4 and raises the
// error before anything is stopped, so the third file plays on.
void PlayNextOrPrevious(const std::string& form)
{
    if (!ExpectStatementEnd() ||
        !Require(!g_PlayFolder.files.empty(), "PLAY " + form + ": no folder of files is playing"))
        return;
    const int index = g_PlayFolder.index + (form == "NEXT" ? 1 : -1);
    if (!Require(index >= 1 && index <= static_cast<int>(g_PlayFolder.files.size()),
                 "PLAY " + form + ": there is no " + Lower(form) + " file"))
        return;
    // The list is read again below, so this call must leave g_PlayFolder alone. The new index is
    // stored before the start, so it stays moved even if that file can't be read.
    StopSoundFiles();
    g_PlayFolder.index = index;
    const std::string& file = g_PlayFolder.files[static_cast<size_t>(index - 1)];
    // PlayState still holds the form that opened the folder, such as "FLAC", and not NEXT or
    // PREVIOUS.
    if (!Require(StartSoundFile(PlayState(), file), "PLAY " + form + ": Quillon can't read " + FilePart(file)))
        return;
    SetStatusText("PLAY " + form + ": " + FilePart(file));
}

void PlayHalt()
{
    SoundChannels& channels = g_SoundChannels;
    if (!ExpectStatementEnd() ||
        !Require(PlayState() == "MP3" && channels.media_player != 0, "PLAY HALT: no MP3 is playing"))
        return;
    // Path and position are taken while the player still exists; after StopAllSound there may be
    // nothing left to ask.
    g_HaltedMp3.path = channels.media_path;
    g_HaltedMp3.position = std::max<int64_t>(SoundPositionMs(channels.media_player), 0);
    StopAllSound();
}

std::string StemOf(const std::string& path)
{
    return fs::path(path).stem().string();
}

void PlayContinue()
{
    const std::string name = EvalUtf8String();
    // The name is compared without folder, extension or case: a halted "music/Song.mp3" is
    // continued with "song".
    if (!ExpectStatementEnd() ||
        !Require(!g_HaltedMp3.path.empty() && Lower(name) == Lower(StemOf(g_HaltedMp3.path)),
                 "PLAY CONTINUE: " + name + " wasn't halted"))
        return;
    StopAllSound();
    if (!Require(StartSoundFile("MP3", g_HaltedMp3.path), "PLAY CONTINUE: Quillon can't read " + name))
        return;
    // The decoder cannot seek, so the halted part is played through silently.
    if (g_SoundChannels.media_player != 0 && g_HaltedMp3.position >= 1)
        SkipMediaTo(g_HaltedMp3.position);
    PlayState() = "MP3";
}

void PlayModSample()
{
    const int64_t sample = EvalRoundedNumber();
    if (!ExpectCommaOrError("Argument count"))
        return;
    const int64_t channel = EvalRoundedNumber();
    int64_t volume = 64;
    if (AcceptText(","))
        volume = EvalRoundedNumber();
    if (!ExpectStatementEnd() ||
        !Require(!g_SoundChannels.module_path.empty() && PlayState() == "MODFILE" && !g_SoundPaused,
                 "Samples play over MOD file") ||
        !Require(sample >= 1 && sample <= 32, std::to_string(sample) + " is invalid (valid is 1 to 32)") ||
        !Require(channel >= 1 && channel <= 4, std::to_string(channel) + " is invalid (valid is 1 to 4)") ||
        !Require(volume >= 0 && volume <= 64, std::to_string(volume) + " is invalid (valid is 0 to 64)"))
        return;
    // Comes after the checks, so a wrong argument raises the same error on a PC without sound.
    // Sample 32 passes them too but plays nothing, as a module has only 31.
    if (!g_SoundAvailable || sample == 32)
        return;
    const SoundHandle sound = ExtractModSampleAsWav(static_cast<int>(sample));
    if (sound == 0) {
        SetStatusText("PLAY MODSAMPLE: sample " + std::to_string(sample) + " is empty, nothing plays");
        return;
    }
    // Each of the four channels holds one sample, and a new one cuts off the old. The old sound is
    // stopped and not freed, because the cache still hands out its handle.
    SoundHandle& slot = g_SoundChannels.sample_sounds[static_cast<size_t>(channel - 1)];
    if (slot != 0 && IsSoundValid(slot))
        StopSound(slot);
    slot = sound;
    // The volume of 0 to 64 scales the master volume: a master of 80 and a volume of 32 give 40.
    PlaySound(sound, false, static_cast<int>(GetMasterVolume() * volume / 64));
}

// An optional number after a comma; a comma before another comma or the end gives none.
void ScanOptionalTtsNumber(int64_t& value)
{
    // Kept from before the comma, so that a routine's name can be left unread together with its
    // comma, which the caller expects to find.
    const size_t at = g_StatementText.position;
    if (!AcceptText(","))
        return;
    // In `"Hi",,80` the first call takes one comma, sees the next and leaves the speed at 72; the
    // second call then reads 80 as the pitch.
    if (PeekChar() == u',' || AtStatementEnd())
        return;
    if (IsNameStartChar(PeekChar())) {
        // A routine's name: the interrupt, read by the caller.
        const size_t name_at = g_StatementText.position;
        const std::string name = ScanName();
        // Scanning the name was only a look ahead. If it is no SUB or label it may be a variable,
        // and the evaluation below has to start at its first letter.
        g_StatementText.position = name_at;
        if (IsSubOrLabel(name)) {
            g_StatementText.position = at;
            return;
        }
    }
    value = EvalRoundedNumber();
}

void PlayTts()
{
    AcceptKeyword("PHONETIC");
    const std::string text = EvalUtf8String();
    int64_t speed = 72, pitch = 64, mouth = 128, throat = 128;
    // Once a routine's name is met, each further call finds the same comma and name and steps back
    // again, so the remaining values keep their defaults.
    for (int64_t* value : {&speed, &pitch, &mouth, &throat}) {
        if (ErrorPending())
            return;
        ScanOptionalTtsNumber(*value);
    }
    std::string routine;
    if (!ErrorPending() && AcceptText(","))
        routine = ScanPlayInterruptName();
    if (!ExpectStatementEnd() || !Require(speed >= 1 && speed <= 255, "PLAY TTS: speed must be 1 to 255"))
        return;
    StopAllSound();
    PlayState() = "TTS";
    g_PlayInterrupts.speech = routine;
    // Muted speech isn't started, so its length is estimated at 70 ms a character, 350 ms for
    // "Hello". The routine moves to the tone's interrupt, which goes with that end time.
    if (g_SoundMuted) {
        g_ToneEndTime = platform::ElapsedMilliseconds() + 70 * static_cast<int64_t>(common::ToUtf16(text).size());
        g_PlayInterrupts.tone = routine;
        g_PlayInterrupts.speech.clear();
    } else {
        // A lower speed number talks faster: 72 gives rate 0 and 175 words a minute, 40 gives rate
        // 4 and 263. Speed 200 gives -16, held at -10, and the resulting -45 words are raised to
        // 80.
        const int rate = std::clamp(static_cast<int>((72 - speed) / 8), -10, 10);
        // The synthesiser's words a minute, from its usual 175, a rate step of about an eighth each way.
        const int words_per_minute = std::clamp(175 + rate * 22, 80, 450);
        if (!StartSpeech(text, words_per_minute)) {
            PlayState() = "OFF";
            g_PlayInterrupts.speech.clear();
            SetInterpreterError("PLAY TTS: speech couldn't be started");
            return;
        }
    }
    // Cut to 40 characters as UTF-16, because a cut by UTF-8 bytes could split an accented letter.
    const std::u16string wide = common::ToUtf16(text);
    SetStatusText("PLAY TTS " + common::ToUtf8(std::u16string_view(wide).substr(0, 40)));
}

// The bare form and TEST open the synth and set the state to "MIDI"; CMD only sends, and needs
// that state to be set already.
void PlayMidi()
{
    constexpr std::string_view kOpenFailed = "PLAY MIDI: the MIDI synth couldn't be opened";
    if (AcceptKeyword("CMD")) {
        constexpr std::string_view kUsage = "Use PLAY MIDI CMD cmd%, data1%, data2%";
        const int64_t command = EvalRoundedNumber();
        if (!ExpectCommaOrError(kUsage))
            return;
        const int64_t data1 = EvalRoundedNumber();
        if (!ExpectCommaOrError(kUsage))
            return;
        const int64_t data2 = EvalRoundedNumber();
        if (!ExpectStatementEnd() || !Require(PlayState() == "MIDI", "Use PLAY MIDI first"))
            return;
        // The status byte goes lowest, then the two data bytes: 144, 60, 100 packs to 0x643C90.
        // The masks keep a value that is too large out of its neighbours, so a data1 of 188 is
        // sent as 60.
        SendMidiShortMessage(static_cast<uint32_t>((command & 255) | (data1 & 127) << 8 | (data2 & 127) << 16));
        return;
    }
    if (AcceptKeyword("TEST")) {
        const int64_t n = EvalRoundedNumber();
        if (!ExpectStatementEnd() || !Require(n >= 0 && n <= 3, "PLAY MIDI TEST: 0 to 3"))
            return;
        StopAllSound();
        if (!Require(OpenMidiOutput(), kOpenFailed))
            return;
        // Set only once the output is open, since NOTE and CMD take this state as leave to send.
        PlayState() = "MIDI";
        if (n > 0)
            SetStatusText("PLAY MIDI TEST " + std::to_string(n) +
                          ": the VS1053 test sounds aren't simulated (real-time mode is on)");
        return;
    }
    if (!ExpectStatementEnd())
        return;
    StopAllSound();
    if (!Require(OpenMidiOutput(), kOpenFailed))
        return;
    PlayState() = "MIDI";
    SetStatusText("PLAY MIDI: real-time MIDI through the PC's synth");
}

void PlayNote()
{
    constexpr std::string_view kOnUsage = "Use PLAY NOTE ON channel%, note%, velocity%";
    // 0 stands for neither ON nor OFF, which no valid status byte can be.
    uint32_t status = 0;
    if (AcceptKeyword("ON"))
        status = 0x90;
    else if (AcceptKeyword("OFF"))
        status = 0x80;
    if (!Require(status != 0, "Use PLAY NOTE ON channel%, note%, velocity% or PLAY NOTE OFF channel%, note% [, "
                              "velocity%]"))
        return;
    const int64_t channel = EvalRoundedNumber();
    if (!ExpectCommaOrError(kOnUsage))
        return;
    const int64_t note = EvalRoundedNumber();
    // The default serves NOTE OFF alone; NOTE ON without a velocity is an error.
    int64_t velocity = 64;
    if (AcceptText(","))
        velocity = EvalRoundedNumber();
    else if (!Require(status != 0x90, kOnUsage))
        return;
    // The packing below has no masks and relies on these ranges. Channel 16 would turn the 0x80 of
    // a note off into 0x90, a note on.
    if (!ExpectStatementEnd() || !Require(PlayState() == "MIDI", "Use PLAY MIDI first") ||
        !Require(channel >= 0 && channel <= 15 && note >= 0 && note <= 127 && velocity >= 0 && velocity <= 127,
                 "PLAY NOTE: channel 0 to 15, note and velocity 0 to 127"))
        return;
    // NOTE ON 2, 60, 100 gives 0x92, 0x3C and 0x64, packed as 0x643C92.
    SendMidiShortMessage(status | static_cast<uint32_t>(channel) | static_cast<uint32_t>(note) << 8 |
                         static_cast<uint32_t>(velocity) << 16);
}

struct ModSample {
    SoundHandle sound = 0;
    std::vector<uint8_t> image;
};

// Keyed by module path and sample number, so a repeated sample is neither cut out nor loaded
// again. Failures aren't stored, and the next call tries them afresh.
std::map<std::string, ModSample> g_ModSampleCache;

// Module files store the high byte first: 0x01, 0x20 is 288. The caller makes sure that at + 1
// lies inside the data.
uint32_t Word16BigEndian(const std::vector<uint8_t>& data, size_t at)
{
    return static_cast<uint32_t>(data[at] << 8 | data[at + 1]);
}

// Low byte first, as a WAV header needs it, the reverse of the module's own order.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

// A module's samples lie back to back behind its patterns, with no table of offsets, so the start
// is found by adding up the lengths of the samples before. The piece is then wrapped in a WAV
// header for LoadSoundImage.
SoundHandle ExtractModSampleAsWav(int n)
{
    const std::string key = g_SoundChannels.module_path + "," + std::to_string(n);
    if (const auto found = g_ModSampleCache.find(key); found != g_ModSampleCache.end())
        return found->second.sound;
    std::ifstream file(g_SoundChannels.module_path, std::ios::binary);
    if (!file || n < 1 || n > 31)
        return 0;
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A 20-byte title, 31 sample records of 30 bytes, 2 single bytes, the 128-byte order table and
    // a 4-byte tag add up to 1,084. The size check below therefore covers each header read that
    // follows.
    constexpr size_t kPatternStart = 1084;
    if (data.size() < kPatternStart)
        return 0;
    // The number of patterns isn't stored, so it comes from the highest entry in the order table.
    // If that is 5, there are 6 patterns of 1,024 bytes and the samples start at 7,228.
    const int patterns = 1 + *std::max_element(data.begin() + 952, data.begin() + 1080);
    size_t start = kPatternStart + static_cast<size_t>(patterns) * 1024;
    size_t length = 0;
    for (int j = 1; j <= n; ++j) {
        // Lengths are stored in 16-bit words, hence the doubling. On the last round the length is
        // kept but not added, which leaves `start` at sample n.
        length = 2 * static_cast<size_t>(Word16BigEndian(data, 20 + static_cast<size_t>(j - 1) * 30 + 22));
        if (j < n)
            start += length;
    }
    // Turns away an empty sample and one that a truncated file doesn't hold in full.
    if (length < 2 || start + length > data.size())
        return 0;
    ModSample sample;
    sample.image.assign(44 + length, 0);
    std::copy_n("RIFF", 4, sample.image.begin());
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 + length.
    Put32(sample.image, 4, static_cast<uint32_t>(length + 36));
    std::copy_n("WAVEfmt ", 8, sample.image.begin() + 8);
    Put32(sample.image, 16, 16);
    Put32(sample.image, 20, 1 | 1 << 16); // PCM, mono
    Put32(sample.image, 24, 8363);
    // Mono at 8 bits is one byte a frame, so the byte rate equals the sample rate.
    Put32(sample.image, 28, 8363);
    Put32(sample.image, 32, 1 | 8 << 16); // block align 1, 8 bits
    std::copy_n("data", 4, sample.image.begin() + 36);
    Put32(sample.image, 40, static_cast<uint32_t>(length));
    // Module samples are signed and 8-bit WAV is unsigned, so the middle moves from 0 to 128: -128
    // becomes 0 and 127 becomes 255.
    for (size_t i = 0; i < length; ++i)
        sample.image[44 + i] = static_cast<uint8_t>(data[start + i] + 128);
    sample.sound = LoadSoundImage(sample.image);
    if (sample.sound == 0)
        return 0;
    const SoundHandle sound = sample.sound;
    g_ModSampleCache.emplace(key, std::move(sample));
    return sound;
}

// True means only that the form was recognised; its handler may still have raised an error. Names
// are compared exactly, so the form must come in capitals.
bool RunPlaySourceForm(const std::string& form)
{
    // A handler that serves several forms is told which one it runs.
    struct SourceForm {
        std::string_view name;
        void (*run)(const std::string& form);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer; they
    // drop the name for handlers that serve one form.
    static constexpr SourceForm kForms[] = {
        {"WAV", PlayFile},
        {"FLAC", PlayFile},
        {"MP3", PlayFile},
        {"MIDIFILE", PlayFile},
        {"MODFILE", PlayFile},
        {"NEXT", PlayNextOrPrevious},
        {"PREVIOUS", PlayNextOrPrevious},
        {"MODSAMPLE", [](const std::string&) { PlayModSample(); }},
        {"TTS", [](const std::string&) { PlayTts(); }},
        {"MIDI", [](const std::string&) { PlayMidi(); }},
        {"NOTE", [](const std::string&) { PlayNote(); }},
        {"HALT", [](const std::string&) { PlayHalt(); }},
        {"CONTINUE", [](const std::string&) { PlayContinue(); }},
        {"STREAM",
         [](const std::string&) {
             SetInterpreterError("PLAY STREAM sends data to a VS1053 board, which Quillon doesn't simulate");
         }},
    };
    const auto found = std::ranges::find(kForms, form, &SourceForm::name);
    if (found == std::end(kForms))
        return false;
    found->run(form);
    return true;
}

} // namespace host
