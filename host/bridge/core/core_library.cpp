/*
 * Maps one core library at a time, checks its exports and runs the firmware on the chosen board's
 * flash image. LoadCore drives the sequence: stop the old core, unload its library if the path
 * differs, bind the new one, push the host's settings, then initialise and start. Failures leave
 * their reason in g_CoreError. The file also remembers which program the core holds, tied to the
 * flash image and the core's own signature.
 */
#include "host/bridge/core/core_library.h"

#include "host/bridge/core/core_console.h"
#include "host/bridge/core/core_table.h"
#include "host/bridge/devices/core_asks.h"
#include "host/bridge/setup/option_memo.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/drive_folders.h"
#include "host/devices/models/program_folders.h"
#include "host/interpreter/frontend.h"
#include "host/toolkit/feature.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/shared_library.h"

namespace host {
namespace {

// Never destroyed: a core that could not be stopped must stay mapped until the process has gone.
std::unique_ptr<platform::SharedLibrary>& g_CoreLibrary = *new std::unique_ptr<platform::SharedLibrary>;
std::string g_loaded_path;
// Kept after a stop, so it tells what is running only together with g_CoreRunning.
std::string g_running_flash_path;
int64_t g_boot_time = 0;

struct KnownProgram {
    std::string flash_path;
    std::string text;
    unsigned signature; // changes when a program replaces itself, as by CHAIN

    bool operator==(const KnownProgram&) const = default;
};

// Empty means unknown, which equals no description, so IsProgramInCore is then false.
std::optional<KnownProgram> g_program_in_core;

std::string ChosenFlashPath()
{
    return GetAppFolder() + GetCoreFlashFileName();
}

KnownProgram DescribeProgramInCore(const std::string& program)
{
    // The signature is read afresh at each call. Without that export it is 0 on both sides, and
    // only the path and text decide.
    return {g_running_flash_path, program, g_CoreApi.qln_prog_sig ? g_CoreApi.qln_prog_sig() : 0};
}

bool AllBound(auto... functions)
{
    return (functions && ...);
}

// Why the library cannot serve, or empty.
std::string_view FindShortcoming(const CoreApi& api)
{
    if (!AllBound(api.qln_dbg_reset, api.qln_dbg_break, api.qln_dbg_break_clear, api.qln_dbg_pause, api.qln_dbg_step,
                  api.qln_dbg_step_over, api.qln_dbg_go, api.qln_dbg_paused, api.qln_dbg_calls, api.qln_dbg_history,
                  api.qln_dbg_vars, api.qln_dbg_value) ||
        !AllBound(api.qln_pin_mode, api.qln_pin_level, api.qln_pin_drive, api.qln_pin_release_all, api.qln_at_prompt))
        return " is an older firmware core: use the one that came with this draft";
    if (!AllBound(api.qln_init, api.qln_start, api.qln_stop, api.qln_reset, api.qln_console_write, api.qln_console_read,
                  api.qln_last_error, api.qln_build_info))
        return " is not a Quillon firmware core (a function is missing)";
    return {};
}

// Returns false so that a caller can record the reason and give up in one statement.
bool Fail(std::string error)
{
    g_CoreError = std::move(error);
    return false;
}

// Works on a local table and library and assigns the globals only once the checks have passed.
// After a failure g_CoreApi holds no pointer into the library that is let go on return.
bool BindLibrary(const std::string& path)
{
    std::string reason;
    std::unique_ptr<platform::SharedLibrary> library = platform::SharedLibrary::Load(path, reason);
    if (!library)
        return Fail("Could not load " + path + " (" + reason + ")");

    CoreApi api;
#define QLN_BIND(name) library->Bind(#name, api.name);
    QLN_CORE_API_FUNCTIONS(QLN_BIND)
#undef QLN_BIND
    if (const std::string_view shortcoming = FindShortcoming(api); !shortcoming.empty())
        return Fail(path + std::string(shortcoming));
    // The watch functions are of use only together, so clearing this one lets a caller test it
    // alone.
    if (!AllBound(api.qln_dbg_watch_restart, api.qln_dbg_watch_hit))
        api.qln_dbg_watch_set = nullptr;

    g_CoreApi = api;
    g_CoreLibrary = std::move(library);
    g_loaded_path = path;
    return true;
}

bool UnloadLibrary()
{
    // Unmapping code that a thread still executes would crash the process, so the library is kept
    // and the load fails.
    if (g_CoreApi.qln_is_running && g_CoreApi.qln_is_running())
        return Fail(g_loaded_path + " did not stop, so no other core can be loaded until Quillon is restarted");
    // The table is cleared before the library goes, so no pointer into unmapped code remains when
    // the Unloaded steps run.
    g_CoreApi = {};
    g_CoreLibrary.reset();
    RunCoreSteps(CoreMoment::Unloaded);
    return true;
}

bool StartFirmware(const std::string& flash_path)
{
    // The settings go in before qln_init, while g_CoreRunning is still false. Steps that run here
    // therefore cannot rely on that flag.
    PushHostSettingsToCore();
    // Sent for false too, since the library may still be loaded from a start with the other value.
    // A core without this export is refused only for a board that needs it.
    if (g_CoreApi.qln_set_rp2350b)
        g_CoreApi.qln_set_rp2350b(g_Board.rp2350b);
    else if (g_Board.rp2350b)
        return Fail(g_loaded_path +
                    " is an older firmware core: it has no RP2350B (use the one that came with Draft 165)");

    // Without an image file the firmware starts with nothing stored, so what was remembered of the
    // old image no longer holds. This must be tested before qln_init is given the path.
    if (!platform::IsFile(flash_path)) {
        ForgetBoardSettings();
        ForgetProgramInCore();
    }
    if (g_CoreApi.qln_init(flash_path.c_str()) != QLN_INIT_OK || g_CoreApi.qln_start() < 0)
        return Fail(g_CoreApi.qln_last_error());

    g_CoreRunning = true;
    g_running_flash_path = flash_path;
    NoteCoreBoot();
    return true;
}

void SendCardAndMute()
{
    if (g_CoreApi.qln_sd_card)
        g_CoreApi.qln_sd_card(g_BoardOptions.sd_inserted);
    if (g_CoreApi.qln_audio_mute)
        g_CoreApi.qln_audio_mute(g_SoundMuted);
}

CoreAnswer AnswerHostSettings(int)
{
    PushHostSettingsToCore();
    return 1;
}

void BindSettings(ui::Settings& settings)
{
    constexpr std::string_view kMemoVersion = "131";
    ui::SettingsGroup group = settings.Group("WiFiSim");
    // Memos saved under another version are not read and keep their present values; saving stores
    // them whatever the version was.
    if (!settings.IsReading() || group.Read("CoreOptionsVer") == kMemoVersion)
        group.Bind("CoreLcdPanel", g_CoreLcdPanelMemo).Bind("CoreOptions", g_CoreOptionMemo);
    group.Write("CoreOptionsVer", kMemoVersion);
}

const CoreStep kAttach{CoreMoment::Attach, SendCardAndMute};
const CoreAnswerer kSettings{CoreAsk::HostSettings, AnswerHostSettings};
const ui::Feature kFeature({.settings = BindSettings, .stop = StopCore});

} // namespace

std::string BuildCoreDllPath()
{
    return GetAppFolder() + "corvalis_" + g_Board.core_suffix + "_x64.so";
}

bool CoreDllExists()
{
    std::error_code ignored;
    return platform::IsFile(BuildCoreDllPath()) && std::filesystem::file_size(BuildCoreDllPath(), ignored) > 0;
}

bool IsChosenCoreRunning()
{
    return g_CoreRunning && g_running_flash_path == ChosenFlashPath();
}

bool LoadCore()
{
    if (IsChosenCoreRunning())
        return true;

    StopCore();
    const std::string library_path = BuildCoreDllPath();
    // Boards that share a library file but not a flash file only need the firmware started again,
    // so the mapping is reused.
    if (g_CoreLibrary && library_path != g_loaded_path && !UnloadLibrary())
        return false;
    return (g_CoreLibrary || BindLibrary(library_path)) && StartFirmware(ChosenFlashPath());
}

void StopCore()
{
    if (g_CoreRunning)
        g_CoreApi.qln_stop();
    g_CoreRunning = false;
    // A fresh console drops unsent keys, unread output and the remembered prompt, which would
    // otherwise seem to belong to the next core.
    g_CoreConsole = {};
}

void RebootCore()
{
    // Keys queued before the reset would otherwise be typed into the rebooted firmware. The core
    // must be loaded: qln_reset is called untested, and RebootLoadedFirmware is the guarded way
    // in.
    g_CoreConsole.DiscardUnsent();
    g_CoreApi.qln_reset();
    NoteCoreBoot();
}

void RebootLoadedFirmware()
{
    if (g_CoreRunning)
        RebootCore();
}

int64_t MillisecondsSinceCoreBoot()
{
    return platform::ElapsedMilliseconds() - g_boot_time;
}

void NoteCoreBoot()
{
    g_boot_time = platform::ElapsedMilliseconds();
}

void PushHostSettingsToCore()
{
    if (g_CoreApi.qln_set_drive) {
        // The folders are made sure of first, since their paths are read from g_DriveFolders just
        // below.
        EnsureDriveAFolder();
        EnsureDriveBFolder();
        for (const Drive drive : {kDriveA, kDriveB})
            g_CoreApi.qln_set_drive(drive, g_DriveFolders[drive].folder.c_str());
    }
    SendCardAndMute();
    RunCoreSteps(CoreMoment::PushSettings);
}

void SendSdCardToCore()
{
    if (g_CoreRunning && g_CoreApi.qln_sd_card)
        g_CoreApi.qln_sd_card(g_BoardOptions.sd_inserted);
}

void RememberProgramInCore(const std::string& program)
{
    g_program_in_core = DescribeProgramInCore(program);
}

void ForgetProgramInCore()
{
    g_program_in_core.reset();
}

bool IsProgramInCore(const std::string& program)
{
    // If CHAIN has replaced the program since it was remembered, the signature differs and the
    // answer is false, though the text is the same.
    return g_program_in_core == DescribeProgramInCore(program);
}

} // namespace host
