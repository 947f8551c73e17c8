// PLAY WAV, FLAC, MP3 and MIDIFILE: a file, or each matching file of a directory as an album; PLAY HALT and PLAY
// CONTINUE for an MP3 on the VS1053.
//
// The decoders allocate with the C library. Their handle lives outside the firmware's data, so that a reboot cannot
// lose it, and is released at the end of every boot. Their read and seek callbacks catch every BASIC error.
#include "firmware/sound/file_players.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "common/audio/decoder.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/drives/fat.h"
#include "firmware/sim/drives/lfs.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/kept.h"
#include "firmware/sound/output_path.h"
#include "firmware/sound/play_forms.h"
#include "firmware/sound/player.h"
#include "firmware/sound/sources.h"
#include "firmware/sound/vs1053.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/files/paths.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

using common::audio::Decoder;
using common::audio::SoundFormat;

// Null while no decoder is open; ReadDecodedFrames then reports 0 values. Unless it was opened on
// memory, the decoder reads through WAV_fnbr, so it is released before that file is closed.
QLN_KEPT std::unique_ptr<Decoder> decoder;
// 1 or 2 once a starter has accepted the file, 0 after ReleaseDecoder. ReadDecodedFrames widens to
// stereo on 1.
constinit int decoder_channels = 0;

constexpr int kNameBufferSize = 256;
constexpr int kResumeHeadroom = 418; // bytes of the codec's buffer still unplayed when it halts

// What PlayFileForm and OpenTrack need to treat the formats alike: the extension added to a bare
// name, the pattern that picks album tracks, and the starter.
struct FileKind {
    const char* extension;
    const char* pattern;
    void (*start)(const char* name);
};

// Fits mp3callback to the one-argument `start` pointer; a play begun this way starts at byte 0.
void StartMp3(const char* name)
{
    mp3callback(name, 0);
}

constexpr FileKind kWav{".wav", "*.wav", wavcallback};
constexpr FileKind kFlac{".flac", "*.flac", flaccallback};
constexpr FileKind kMp3{".mp3", "*.mp3", StartMp3};
constexpr FileKind kMidi{".mid", "*.mid", midicallback};

// ---- The decoders' view of the open file ----

int64_t SourceSize(void*)
{
    // Stays 0 when FileLength raises an error, since the lambda assigns it only on success.
    uint32_t size = 0;
    FileTry([&] {
        size = FileLength(WAV_fnbr);
        return true;
    });
    return size;
}

// An error leaves the count at 0, so the decoder sees an empty read instead of an error unwinding
// through its C code. The request is clamped to what the file layer's 32-bit length can hold: a
// negative one becomes 0.
int64_t onRead(void*, void* data, int64_t bytes)
{
    uint32_t count = 0;
    FileTry([&] {
        count = FileGetData(WAV_fnbr, data, static_cast<uint32_t>(std::clamp<int64_t>(bytes, 0, UINT32_MAX)));
        return true;
    });
    return count;
}

bool onSeek(void*, int64_t offset)
{
    // File positions have 32 bits; without this test the cast would wrap 4,294,967,296 to 0 and
    // report a successful seek.
    if (offset < 0 || offset > UINT32_MAX)
        return false;
    return FileTry([&] {
        positionfile(WAV_fnbr, static_cast<uint32_t>(offset));
        // A failure can also show in FSerror without an error being raised, so both are checked.
        return FSerror == 0;
    });
}

int64_t SourceTell(void*)
{
    uint32_t position = 0;
    FileTry([&] {
        position = filegetpos(WAV_fnbr);
        return true;
    });
    return position;
}

// The context is null because the callbacks work on the global WAV_fnbr. That number must go on
// naming the decoder's file for as long as the decoder is in use.
constexpr common::audio::ByteSource kOpenFile{nullptr, SourceSize, onRead, onSeek, SourceTell};

// Drops the decoder before the file it reads from, then raises the error. The starters use
// `decoder` right after calling this, so it must not return.
void CloseFileAndRefuse(const char* message)
{
    ReleaseDecoder();
    if (WAV_fnbr)
        ForceFileClose(WAV_fnbr);
    WAV_fnbr = 0;
    error(message);
}

// Opens the file on a free number and records its name; false when the open failed without an error.
bool OpenTrack(char* name, const FileKind& kind, Play same_kind)
{
    audiorepeat = 1;
    // Changes `name` in place, so callers pass a writable buffer with room for the extension, as
    // NameBuffer makes.
    AppendDefaultExtension(name, kind.extension);
    // When an album moves on, the previous track is still open under WAV_fnbr. It has to be closed
    // before that number is overwritten below.
    if (CurrentlyPlaying == same_kind)
        CloseAudio(false);
    WAV_fnbr = FindFreeFileNbr();
    if (!BasicFileOpen(name, WAV_fnbr, FileMode::Input)) {
        WAV_fnbr = 0;
        return false;
    }
    std::snprintf(WAVfilename, sizeof WAVfilename, "%s", name);
    return true;
}

// Gives OpenTrack a private copy to extend, so that an album entry or a caller's constant string
// stays unchanged. Names are cut to 255 characters.
char* NameBuffer(const char* name)
{
    char* buffer = static_cast<char*>(GetTempMemory(kNameBufferSize));
    std::snprintf(buffer, kNameBufferSize, "%s", name);
    return buffer;
}

// With PWM output the file's rate is repeated until it reaches `minimum`; the other outputs take it as it is.
void ProgramFileRate(int rate, int minimum)
{
    if (HasPwmOutput()) {
        // An 8,000 Hz file with a minimum of 32,000 runs at 32,000 with each frame put out 4
        // times. One of 44,100 Hz is already above it and keeps a repeat of 1.
        setrate(RepeatedRate(rate, minimum));
    } else {
        audiorepeat = 1;
        setrate(rate);
    }
}

// Fills the first buffer before the output starts, so that the interrupt has data at once;
// checkWAVinput fills the second. The buffers must exist before the read, and `mono` is false
// because ReadDecodedFrames delivers stereo pairs for mono files too.
void StartDecoded(Play state)
{
    AllocatePlayBuffers(kPlayBufferBytes);
    mono = false;
    const int count = ReadDecodedFrames(sbuff1);
    ConvertForOutput(sbuff1, count);
    StartSwing(state, count);
}

// ---- Albums ----

// Lists up to 20 matching files of the directory into the album. Names that would not fit an entry are skipped.
int ListAlbum(const FilePath& directory, const FileKind& kind)
{
    alist = static_cast<char(*)[kTrackNameSize]>(GetMemory(kAlbumTracks * kTrackNameSize));
    if (!CurrentLinePtr)
        KXPrintf("Directory found - commencing player\r\n");
    DirectoryListing listing;
    ErrorCheck(listing.Open(directory, kind.pattern));
    int tracks = 0;
    DirectoryEntry entry;
    while (tracks < kAlbumTracks && listing.Next(entry)) {
        // CanAppend is asked before the path is joined on the next line, so a name too long for a
        // path is passed over.
        if (entry.is_directory || !directory.CanAppend(entry.name))
            continue;
        const FilePath track = directory / entry.name;
        // The comparison is >= because the terminator needs a byte as well. A name cut short would
        // be listed but could not be opened later.
        if (std::strlen(track.WithDrive()) >= kTrackNameSize)
            continue;
        std::snprintf(alist[tracks++], kTrackNameSize, "%s", track.WithDrive());
        if (!CurrentLinePtr)
            KXPrintf("%s\r\n", entry.name);
    }
    listing.Close();
    // An empty album is an error, so the caller can rely on at least one entry in alist[0]. The
    // code raised follows the drive's file system: LittleFS on A:, FatFs otherwise.
    if (tracks == 0) {
        FreeMemorySafe(&alist);
        ErrorThrow(directory.drive() == Drive::A ? int{LFS_ERR_NOENT} : int{FR_NO_FILE});
    }
    return tracks;
}

// PLAY WAV | FLAC | MP3 | MIDIFILE file [, interrupt]
void PlayFileForm(Text text, const FileKind& kind)
{
    const Arguments args(text, 4);
    if (args.size() < 1 || args.size() > 2)
        StandardError(Err::ArgumentCount);
    CloseOpenCodec();
    RequireState({Play::Off});
    const FilePath path = getfullfilename(args.FileName(0));
    if (!InitSDCard(path.drive()))
        return;
    SetEndInterrupt(args.size() == 2 ? args[1] : nullptr);
    if (ExistsDir(path)) {
        // The index of the last track, not the number of tracks. Three files give 2, and
        // AtEndOfFile ends the play once trackplaying has reached 2.
        trackstoplay = ListAlbum(path, kind) - 1;
        trackplaying = 0;
        kind.start(alist[0]);
        return;
    }
    // With both at 0 AtEndOfFile finds no further track, so a single file ends after itself.
    trackstoplay = trackplaying = 0;
    kind.start(NameBuffer(path.WithDrive()));
}

void ReleaseDecoderAtBoot()
{
    decoder.reset();
}

const LifecycleHook kRelease{Lifecycle::PowerOff, ReleaseDecoderAtBoot};
const LifecycleHook kReleaseAtStop{Lifecycle::Stopped, ReleaseDecoderAtBoot};

} // namespace

void ReleaseDecoder()
{
    decoder.reset();
    decoder_channels = 0;
}

// Returns the number of 16-bit values, not frames: 1,000 frames give 2,000, for mono as well as
// stereo. The buffer must hold 2 * kMaxFrames values, since mono is widened in place. A result of
// 0 is what AtEndOfFile takes as the end of the file.
int ReadDecodedFrames(int16_t* buffer)
{
    if (!decoder)
        return 0;
    const int frames = decoder->Read(buffer, kMaxFrames);
    if (decoder_channels == 1)
        WidenMono(buffer, frames);
    return 2 * frames;
}

void wavcallback(const char* track)
{
    char* name = NameBuffer(track);
    if (!OpenTrack(name, kWav, Play::Wav))
        return;
    // With the codec no decoder is opened; playvs1053 takes over the file that OpenTrack left in
    // WAV_fnbr.
    if (HasCodec())
        return playvs1053(Play::Wav);
    decoder = Decoder::Open(kOpenFile, SoundFormat::Wav);
    if (!decoder || decoder->channels() < 1 || decoder->channels() > 2)
        CloseFileAndRefuse("Not a mono or stereo WAV file");
    decoder_channels = decoder->channels();
    // CPU_Speed is in kHz and the division drops the remainder, so the limit rises in steps:
    // 200,000 allows 44,100 Hz and 252,000 allows 88,200 Hz.
    const int maximum = Option.CPU_Speed / 126'000 * 44'100;
    if (decoder->rate() > maximum)
        audio_refuse("Max %KHz sample rate", maximum);
    ProgramFileRate(decoder->rate(), 32'000);
    StartDecoded(Play::Wav);
}

// Plays through the same state and refill path as a WAV file. An image that cannot be decoded just
// ends the call, with no error raised.
void PlayMemWav(const uint8_t* data, int size)
{
    if ((!HasPwmOutput() && !HasI2sOutput()) || CurrentlyPlaying != Play::Off || size <= 0)
        return;
    ReleaseDecoder();
    decoder = Decoder::OpenMemory({data, static_cast<size_t>(size)}, SoundFormat::Wav);
    if (!decoder || decoder->channels() < 1 || decoder->channels() > 2) {
        ReleaseDecoder();
        return;
    }
    // No file stands behind this play, so no number may be left here for a later close to act on.
    WAV_fnbr = 0;
    decoder_channels = decoder->channels();
    ProgramFileRate(decoder->rate(), 32'000);
    StartDecoded(Play::Wav);
}

void flaccallback(const char* track)
{
    char* name = NameBuffer(track);
    if (!OpenTrack(name, kFlac, Play::Flac))
        return;
    if (HasCodec())
        return playvs1053(Play::Flac);
    decoder = Decoder::Open(kOpenFile, SoundFormat::Flac);
    if (!decoder || decoder->channels() < 1 || decoder->channels() > 2)
        CloseFileAndRefuse("Not a mono or stereo FLAC file");
    decoder_channels = decoder->channels();
    // The quotient is cut to a whole number before it is multiplied: 252,000 gives 2 and so 96,000
    // Hz.
    const int maximum = static_cast<int>(Option.CPU_Speed / 126'000.0) * 48'000;
    if (decoder->rate() > maximum)
        audio_refuse("Max %KHz sample rate", maximum);
    // The minimum is higher than for WAV. With PWM_FREQ at 44,100, a 32,000 Hz file is doubled to
    // 64,000 here, while a WAV of that rate would play unrepeated.
    ProgramFileRate(decoder->rate(), PWM_FREQ);
    StartDecoded(Play::Flac);
}

void mp3callback(const char* track, uint32_t position)
{
    char* name = NameBuffer(track);
    if (!OpenTrack(name, kMp3, Play::Mp3))
        return;
    if (HasCodec()) {
        // The file is moved before the codec starts, so that the first bytes sent come from the
        // resume position.
        positionfile(WAV_fnbr, position);
        return playvs1053(Play::Mp3);
    }
    decoder = Decoder::Open(kOpenFile, SoundFormat::Mp3);
    // A rate of 0 could not be programmed.
    if (!decoder || decoder->rate() <= 0 || decoder->channels() < 1 || decoder->channels() > 2)
        CloseFileAndRefuse("Mp3 init");
    decoder_channels = decoder->channels();
    ProgramFileRate(decoder->rate(), PWM_FREQ);
    StartDecoded(Play::Mp3);
}

void midicallback(const char* track)
{
    char* name = NameBuffer(track);
    if (!OpenTrack(name, kMidi, Play::Midi))
        return;
    // There is no decoder for MIDI, so the codec is needed; PlayMidiFile checks for it before it
    // gets here.
    playvs1053(Play::Midi);
}

void PlayWav(Text text)
{
    PlayFileForm(text, kWav);
}

void PlayFlac(Text text)
{
    PlayFileForm(text, kFlac);
}

void PlayMp3(Text text)
{
    // The codec decodes by itself, so neither the chip nor the clock matters with one. Without it,
    // decoding needs an RP2350 and a CPU_Speed of at least 200,000.
    if (!HasCodec()) {
        if constexpr (!kEdition.is_rp2350)
            error("Only available with VS1053 audio");
        if (Option.CPU_Speed <= 199'999)
            error("CPUSPEED >=200000 for MP3 playback");
    }
    PlayFileForm(text, kMp3);
}

void PlayMidiFile(Text text)
{
    if (!HasCodec())
        error("Only available with VS1053 audio");
    PlayFileForm(text, kMidi);
}

// PLAY HALT: keeps the place of the MP3 in "A:/name.mem" and stops.
void PlayHalt(Text)
{
    if (CurrentlyPlaying != Play::Mp3)
        error("Not playing an MP3");
    // The memo goes to the root of A: whatever drive and directory the track is on:
    // B:/music/song.mp3 is kept in A:/song.mem.
    const char* slash = std::strrchr(WAVfilename, '/');
    const char* base = slash ? slash + 1 : WAVfilename;
    char* memo = static_cast<char*>(GetTempMemory(kNameBufferSize));
    std::snprintf(memo, kNameBufferSize, "A:/%s", base);
    if (char* dot = std::strrchr(memo, '.'); dot && strcasecmp(dot, ".mp3") == 0)
        std::memcpy(dot, ".mem", 4);
    // Steps back over what the codec had not yet played: position 10,000 is kept as 9,583, and 300
    // as 0. The 64-bit sum can go below zero, where an unsigned one would wrap to a huge position.
    const int64_t position = std::max<int64_t>(int64_t{filegetpos(WAV_fnbr)} + 1 - kResumeHeadroom, 0);
    char line[kNameBufferSize + 16];
    std::snprintf(line, sizeof line, "%lld,%s", static_cast<long long>(position), WAVfilename);
    const int fnbr = OpenOnFreeNumber(memo, FileMode::Output);
    FilePutText(line, fnbr);
    FileClose(fnbr);
    // Must come after the position has been read, which needs the track's file still open.
    CloseAudio(true);
}

// PLAY CONTINUE track
void PlayContinue(Text text)
{
    if (!HasCodec())
        error("Only available with VS1053 audio");
    const char* track = Arguments(text, 1).CString(0);
    // The track is the bare name that PLAY HALT used, without drive, directory or extension, so
    // the memo is looked up in the root of A: and nowhere else.
    if (std::strpbrk(track, "/:\\."))
        error("Track name");
    char* memo = static_cast<char*>(GetTempMemory(kNameBufferSize));
    std::snprintf(memo, kNameBufferSize, "A:/%s.mem", track);
    if (!ExistsFile(memo))
        error("Track name");
    char* contents = static_cast<char*>(GetTempMemory(kNameBufferSize));
    const int fnbr = OpenOnFreeNumber(memo, FileMode::Input);
    // One byte less than the buffer, which leaves room for the terminator set below.
    const uint32_t length = FileGetData(fnbr, contents, kNameBufferSize - 1);
    FileClose(fnbr);
    contents[length] = 0;
    // The text is our own, but the file lies on a drive that anyone may write.
    const char* comma = std::strchr(contents, ',');
    uint32_t position = 0;
    // "9583,B:/song.mp3" gives position 9583 and the name after the comma. Parsing has to stop
    // exactly at the comma, so "95x3," is refused. The first comma is the separator, so the file
    // name may contain others.
    if (!comma || std::from_chars(contents, comma, position).ptr != comma || std::strlen(comma + 1) >= kTrackNameSize)
        error("Track name");
    WAVcomplete = false;
    // A resumed track plays alone and without an end interrupt, so what an earlier play left in
    // these variables is cleared.
    WAVInterrupt = nullptr;
    trackstoplay = trackplaying = 0;
    mp3callback(comma + 1, position);
}

} // namespace fw
