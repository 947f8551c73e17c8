// PLAY MODFILE and PLAY MODSAMPLE: tracker music rendered at 22,050 Hz stereo from a copy of the module in memory,
// either in the flash MOD area or in PSRAM; and one of the module's own samples played over it.
//
// The player library allocates with the C library, so its context lives outside the firmware's data and is released
// at the end of every boot.
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "firmware/interpreter/basic.h"
#include "firmware/network/network.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/kept.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/sound/file_players.h"
#include "firmware/sound/output_path.h"
#include "firmware/sound/play_forms.h"
#include "firmware/sound/player.h"
#include "firmware/sound/sources.h"
#include "firmware/sound/vs1053.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/files/paths.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/storage/flash/flash_writer.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/console/console.h"
#include "firmware/system/time/routine_checks.h"

namespace fw {

namespace {

// Half the output rate: StartRendering sets 44,100 Hz and puts each frame out twice.
constinit int modfilesamplerate = 22'050;

constexpr uint32_t kModBlock = 4096;
constexpr uint32_t kFlashPage = 256;
constexpr int kEffectChannels = 4;
constexpr int kEffectPeriod = 223; // the Amiga period that effects are played at
constexpr int kMiddleCPeriod = 428;
constexpr int kMiddleCNote = 60;
constexpr uint64_t kFirstFillUs = 500'000;

QLN_KEPT xmp_context mcontext = nullptr;
// Tells ReleaseContext whether there is a player and a module to take down before the context
// itself.
constinit bool module_loaded = false;
// Set when PLAY MODFILE is given an interrupt: the module then ends after one pass, while
// otherwise it repeats until stopped.
constinit bool noloop = false;
constinit uint8_t* modbuff = nullptr;
// Whether modbuff was allocated and must be freed; a flash address must never go to the heap.
constinit bool modbuff_in_psram = false;

// Rounds up to whole blocks of 4,096, the unit in which flash is erased: 10,000 becomes 12,288 and
// 8,192 stays as it is.
uint32_t RoundedSize(uint32_t size)
{
    return (size + kModBlock - 1) & ~(kModBlock - 1);
}

// Takes things down in the reverse order of StartContext. It also copes with a context whose
// module failed to load, and does nothing without a context.
void ReleaseContext()
{
    if (!mcontext)
        return;
    if (module_loaded) {
        xmp_end_player(mcontext);
        xmp_release_module(mcontext);
    }
    xmp_end_smix(mcontext);
    xmp_free_context(mcontext);
    mcontext = nullptr;
    module_loaded = false;
}

void ReleaseAtBoot()
{
    if (mcontext)
        xmp_free_context(mcontext);
    mcontext = nullptr;
}

const LifecycleHook kRelease{Lifecycle::PowerOff, ReleaseAtBoot};
const LifecycleHook kReleaseAtStop{Lifecycle::Stopped, ReleaseAtBoot};

bool HasModArea()
{
    return ModBuffSize != 0 || PSRAMsize != 0;
}

void ReadModuleInto(uint8_t* destination, int fnbr, uint32_t size)
{
    positionfile(fnbr, 0);
    FileGetData(fnbr, destination, size);
}

// Writes the module into the flash MOD area unless it is there already: the area is compared first.
void CopyModuleToFlash(int fnbr, uint32_t size, uint32_t rounded)
{
    uint8_t* const area = FlashAddress(ModBuffStart);
    uint8_t page[kFlashPage];
    positionfile(fnbr, 0);
    bool same = true;
    // Stops at the first page that differs. The last page may be partial: 10,000 bytes end with a
    // comparison of 16.
    for (uint32_t at = 0; same && at < size; at += kFlashPage) {
        const uint32_t count = std::min(kFlashPage, size - at);
        FileGetData(fnbr, page, count);
        same = std::memcmp(page, area + at, count) == 0;
    }
    if (same)
        return;
    // The comparison has moved the file position, so the copy starts from the beginning again.
    positionfile(fnbr, 0);
    // Code and data cannot be read from flash while it is being erased or programmed, so no
    // interrupt handler may run meanwhile. Below, interrupts are off for one page at a time and on
    // again while the file is read.
    disable_interrupts_zedu();
    safe_flash_range_erase(ModBuffStart, rounded);
    enable_interrupts_zedu();
    for (uint32_t at = 0; at < size; at += kFlashPage) {
        // Flash is programmed in whole pages, so the tail of a short last page is written as
        // zeros.
        std::memset(page, 0, sizeof page);
        FileGetData(fnbr, page, std::min(kFlashPage, size - at));
        disable_interrupts_zedu();
        safe_flash_range_program(ModBuffStart + at, page, kFlashPage);
        enable_interrupts_zedu();
        routinechecks();
    }
}

// False when the module does not fit the MOD area, with `quietly`; otherwise that is an error.
bool LoadModule(int fnbr, uint32_t size, bool quietly)
{
    const uint32_t rounded = RoundedSize(size);
    // PSRAM is preferred even where a flash MOD area exists: it needs no erasing, and the size
    // check below does not apply to it.
    if (PSRAMsize != 0) {
        modbuff = static_cast<uint8_t*>(GetPSMemory(rounded));
        modbuff_in_psram = true;
        ReadModuleInto(modbuff, fnbr, size);
        return true;
    }
    if (ModBuffSize < rounded) {
        if (quietly)
            return false;
        error("File too large for modbuffer");
    }
    CopyModuleToFlash(fnbr, size, rounded);
    modbuff = FlashAddress(ModBuffStart);
    modbuff_in_psram = false;
    return true;
}

// Expects the module in modbuff already. After false, a half-built context may remain, so the
// callers follow up with ReleaseModule.
bool StartContext(uint32_t size)
{
    ReleaseContext();
    mcontext = xmp_create_context();
    // The effect channels must be reserved before the module comes.
    if (!mcontext || xmp_start_smix(mcontext, kEffectChannels, 1) != 0 ||
        xmp_load_module_from_memory(mcontext, modbuff, static_cast<long>(size)) != 0)
        return false;
    // Set before the player starts, so that a failure there still gets the module released.
    module_loaded = true;
    return xmp_start_player(mcontext, modfilesamplerate, 0) == 0;
}

// Called once the module has been copied; playing needs only the copy.
void CloseModuleFile()
{
    if (WAV_fnbr)
        FileClose(WAV_fnbr);
    WAV_fnbr = 0;
}

void StartRendering()
{
    // The first fill is half a buffer, so the output starts sooner; later fills from checkWAVinput
    // ask for kMaxFrames.
    const int count = RenderModule(sbuff1, kMaxFrames / 2);
    ConvertForOutput(sbuff1, count);
    setrate(44'100);
    audiorepeat = 2;
    StartSwing(Play::Mod, count);
}

} // namespace

// Delivers 2 * frames values in every case, with silence in place of missing music. The count
// therefore never drops to 0 at the end, and playreadcomplete reports it instead.
int RenderModule(int16_t* buffer, int frames)
{
    if (!mcontext || !module_loaded) {
        std::fill_n(buffer, 2 * frames, 0);
        playreadcomplete = 1;
        return 2 * frames;
    }
    // The size is in bytes: two channels of two bytes make 4 a frame. The last argument is the
    // loop count to stop at, where 0 repeats without end.
    if (xmp_play_buffer(mcontext, buffer, frames * 4, noloop ? 1 : 0) != 0) {
        std::fill_n(buffer, 2 * frames, 0);
        playreadcomplete = 1;
    }
    return 2 * frames;
}

// The context goes first, since it was built from the module in modbuff.
void ReleaseModule()
{
    ReleaseContext();
    if (modbuff_in_psram)
        FreeMemorySafe(&modbuff);
    modbuff = nullptr;
    modbuff_in_psram = false;
}

// PLAY MODFILE file [, interrupt]
void PlayModFile(Text text)
{
    const Arguments args(text, 2);
    modfilesamplerate = 22'050;
    CloseOpenCodec();
    if (CurrentlyPlaying != Play::Off)
        error("Sound output in use");
    if (!HasModArea())
        error("Mod playback not enabled");
    char* name = args.FileName(0);
    AppendDefaultExtension(name, ".MOD");
    const FilePath path = getfullfilename(name);
    if (!InitSDCard(path.drive()))
        return;
    AllocatePlayBuffers(kPlayBufferBytes);
    std::snprintf(WAVfilename, sizeof WAVfilename, "%s", path.WithDrive());
    const uint32_t size = static_cast<uint32_t>(FileSize(path.WithDrive()));
    WAV_fnbr = FindFreeFileNbr();
    if (!BasicFileOpen(path, WAV_fnbr, FileMode::Input)) {
        WAV_fnbr = 0;
        return;
    }
    // The interrupt is stored before loading, and its presence also decides below whether the
    // module repeats.
    SetEndInterrupt(args.size() == 2 ? args[1] : nullptr);
    noloop = args.size() == 2;
    LoadModule(WAV_fnbr, size, false);
    CloseModuleFile();
    if (!StartContext(size)) {
        ReleaseModule();
        error("Load failed");
    }
    if (!CurrentLinePtr) {
        xmp_module_info info;
        xmp_get_module_info(mcontext, &info);
        KXPrintf("Playing %s\r\n", info.mod ? info.mod->name : "");
    }
    if (HasCodec())
        return playvs1053(Play::Mod);
    StartRendering();
    // Keeps the buffers filled for the first half second before the BASIC program goes on, and
    // serves the network meanwhile where there is one.
    for (const uint64_t end = time_us_64() + kFirstFillUs; time_us_64() < end;) {
        checkWAVinput();
        if constexpr (kEdition.has_network)
            ProcessWeb(1);
        tight_loop_contents();
    }
}

// The counterpart of PlayModFile for callers that want no error: an empty file, another play in
// progress or a module too large for the MOD area just ends the call. There is no end interrupt,
// and the module repeats.
void modcallback(const char* track)
{
    char* name = static_cast<char*>(GetTempMemory(256));
    std::snprintf(name, 256, "%s", track);
    AppendDefaultExtension(name, ".MOD");
    // Done before the state check below, so a running module gives way to the new one while other
    // plays are left alone.
    if (CurrentlyPlaying == Play::Mod)
        CloseAudio(false);
    const uint32_t size = static_cast<uint32_t>(FileSize(name));
    if (CurrentlyPlaying != Play::Off || !HasModArea() || size == 0)
        return;
    WAV_fnbr = FindFreeFileNbr();
    if (!BasicFileOpen(name, WAV_fnbr, FileMode::Input)) {
        WAV_fnbr = 0;
        return;
    }
    std::snprintf(WAVfilename, sizeof WAVfilename, "%s", name);
    modfilesamplerate = 22'050;
    WAVInterrupt = nullptr;
    WAVcomplete = false;
    noloop = false;
    AllocatePlayBuffers(kPlayBufferBytes);
    const bool fits = LoadModule(WAV_fnbr, size, true);
    CloseModuleFile();
    if (!fits || !StartContext(size)) {
        ReleaseModule();
        // The play buffers were allocated before loading, so a failed load has to give them back.
        FreePlayBuffers();
        return;
    }
    if (HasCodec())
        return playvs1053(Play::Mod);
    StartRendering();
}

// PLAY MODSAMPLE sample, channel [, volume]
void PlayModSample(Text text)
{
    const Arguments args(text, 4);
    if (args.size() < 2 || args.size() > 3)
        StandardError(Err::ArgumentCount);
    if (CurrentlyPlaying != Play::Mod)
        error("Samples play over MOD file");
    const int sample = static_cast<int>(args.Int(0, 1, 32));
    const int channel = static_cast<int>(args.Int(1, 1, 4));
    int volume = 63;
    if (args.Has(2)) {
        volume = static_cast<int>(args.Int(2, 0, 64));
        // BASIC's 1 to 64 becomes 0 to 63; 0 also becomes 0, so it does not turn negative. Without
        // the argument the volume is 63.
        volume = volume ? volume - 1 : 0;
    }
    // Turns the period into a note: 12 * log2(428 / 223) is about 11.29, rounded to 11 semitones
    // above 60, which gives 71.
    const int note =
        kMiddleCNote + static_cast<int>(std::lround(12 * std::log2(double{kMiddleCPeriod} / kEffectPeriod)));
    // Sample and channel count from 1 in BASIC and from 0 in the library. The four channels are
    // those StartContext reserved.
    xmp_smix_play_instrument(mcontext, sample - 1, note, volume, channel - 1);
}

} // namespace fw
