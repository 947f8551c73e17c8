/*
 * Copies the interpreter's state byte for byte to PSRAM or to a file, and later back to the same
 * addresses. VisitContext alone defines which pieces belong to the image and in what order;
 * measuring, saving and restoring all walk it, so they agree on the layout. A stamp heads the
 * image and a copy of it stays in last_saved, which must match before anything is overwritten.
 * SaveContext takes the prepared tables out before copying and rebuilds them afterwards, while
 * RestoreContext drops what was remembered about the replaced memory.
 */
#include "firmware/statements/flow/context.h"
#include "firmware/interpreter/heap_layout.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "firmware/devices/steppers/steppers.h"
#include "firmware/editions/edition.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/name_index.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/variable_store.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/sim/sdk/system.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/sound/sound.h"
#include "firmware/interpreter/program/if_table.h"
#include "firmware/interpreter/loop_stacks.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/files/paths.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/system/boot/chip.h"

namespace fw {
namespace {

constexpr const char* kContextFile = "A:/.vars";

// Heads the image. The tables behind it hold addresses, so nothing but the very image that was saved last may be
// copied over them.
struct ContextStamp {
    char magic[4] = {'C', 'T', 'X', '1'};
    uint32_t size = 0;
    uint64_t serial = 0; // random, so that the file of an earlier start cannot match

    // Size and serial count as well as the magic, so an image from another save does not match.
    bool operator==(const ContextStamp&) const = default;
};

// Set only after a save has succeeded and emptied before the next one starts writing, so a save
// that fails midway leaves nothing to restore.
std::optional<ContextStamp> last_saved;

bool UsesPsram()
{
    return kEdition.has_psram && PSRAMsize != 0;
}

uint8_t* PsramSaveArea()
{
    return PointerTo(kPsramBase + PSRAMsize);
}

template <typename Visitor>
void ContextPSChunks(Visitor visit)
{
    const auto visit_chunks = [&](std::span<VarSlot*> chunks) {
        for (VarSlot* chunk : chunks) {
            // Chunks elsewhere are passed over; the main heap is copied whole by VisitContext.
            if (InPsramHeap(chunk))
                visit(chunk, kChunkSize);
        }
    };
    visit_chunks(std::span(g_varmem.global, g_varmem.global_count));
    visit_chunks(g_varmem.local);
}

// Calls `visit(address, size)` for each piece of the context. g_varmem comes before the chunks that it lists, so the
// same walk serves for restoring.
template <typename Visitor>
void VisitContext(Visitor visit)
{
    // Passes the address and size of each object, in the order of the arguments. A variable added
    // to these lists is measured, saved and restored without further changes.
    const auto visit_all = [&](auto&... objects) { (visit(&objects, sizeof objects), ...); };
    visit_all(g_StrTmpIndex);
    visit(const_cast<bool*>(&g_TempMemoryIsChanged), sizeof(bool)); // a byte of the statement loop's flags
    visit_all(g_StrTmp, g_StrTmpLocalIndex);
    visit_all(g_LocalIndex, g_OptionBase, g_DimUsed, g_Globalvarcnt, g_Localvarcnt, maxlocalvars, maxglobalvars);
    visit_all(g_forindex, g_doindex, g_forstack, g_dostack, g_slotrec, g_varmem);
    visit(KXHeap, heap_memory_size + kPageSize);
    visit_all(heap_map);
    if (UsesPsram()) {
        visit_all(psmap);
        ContextPSChunks(visit);
    }
}

uint32_t ContextSize()
{
    // The stamp is counted too, so this is also the exact length of the file, which
    // RestoreFromFile compares.
    uint32_t size = sizeof(ContextStamp);
    VisitContext([&](void*, size_t bytes) { size += bytes; });
    return size;
}

void CheckRoom(uint32_t size)
{
    if (!UsesPsram()) {
        // The old image goes first, so that its space counts as free. An exact fit is refused as
        // well.
        if (ExistsFile(kContextFile) > 0)
            RemovePath(getfullfilename(kContextFile));
        if (size >= DriveFreeBytes(Drive::A))
            error("Not enough free space on A: drive: % needed", size);
    } else if (size > kPsramContextSize) {
        // The chunks are counted for the message only, as they are the part of the image that
        // grows with the variables.
        int chunks = 0;
        ContextPSChunks([&](void*, size_t) { ++chunks; });
        error("Not enough room to save the context: % chunks of variables are in PSRAM", chunks);
    }
}

void SaveToPsram(const ContextStamp& stamp)
{
    uint8_t* cursor = PsramSaveArea();
    const auto put = [&](const void* data, size_t size) {
        cursor = std::copy_n(static_cast<Text>(data), size, cursor);
    };
    put(&stamp, sizeof stamp);
    VisitContext(put);
}

bool SaveToFile(const ContextStamp& stamp)
{
    const int fnbr = OpenOnFreeNumber(kContextFile, FileMode::Output);
    const auto put = [&](const void* data, size_t size) {
        if (IsFileOpen(fnbr)) // a failed write closes it
            FilePutData(data, fnbr, size);
    };
    put(&stamp, sizeof stamp);
    VisitContext(put);
    // Data may still fail to reach the drive on closing, so the save counts only if the file
    // survived every write and also closed without an error.
    return IsFileOpen(fnbr) && ForceFileClose(fnbr) == 0;
}

bool RestoreFromPsram()
{
    Text cursor = PsramSaveArea();
    const auto get = [&](void* data, size_t size) { std::memcpy(data, std::exchange(cursor, cursor + size), size); };
    ContextStamp stamp;
    get(&stamp, sizeof stamp);
    // Checked before the first piece is copied, so a mismatch leaves the live state as it was.
    if (stamp != last_saved)
        return false;
    VisitContext(get);
    return true;
}

bool RestoreFromFile(bool keep_file)
{
    const int fnbr = ExistsFile(kContextFile) > 0 ? OpenOnFreeNumber(kContextFile, FileMode::Input) : 0;
    if (fnbr == 0)
        return false;
    ContextStamp stamp;
    FileGetData(fnbr, &stamp, sizeof stamp);
    // The length is compared as well, because a file cut short would otherwise be noticed only
    // after part of the live state had been overwritten.
    const bool genuine = stamp == last_saved && FileLength(fnbr) == stamp.size;
    if (genuine)
        VisitContext([&](void* data, size_t size) { FileGetData(fnbr, data, size); });
    ForceFileClose(fnbr);
    // A file that does not match is left in place, whatever `keep_file` says.
    if (genuine && !keep_file)
        RemovePath(getfullfilename(kContextFile));
    return genuine;
}

} // namespace

void SaveContext()
{
    const ContextStamp stamp{.size = ContextSize(), .serial = get_rand_64() ^ time_us_64()};
    // Comes before last_saved is emptied: when PSRAM has too little room, the earlier image there
    // is still whole and can be restored.
    CheckRoom(stamp.size);
    // These calls come before the copy, so that the image holds the state they leave behind.
    CloseAudio(true);
    StepperReclaimRetired();
    ClearTempMemory();
    last_saved.reset();

    // The tables belong to this program, and the context may come back under another.
    FreePreparedTables();
    // With a file, `saved` stays false if an error breaks off SaveToFile. CatchError brings
    // control back here, so the tables are rebuilt whether or not the save worked.
    bool saved = UsesPsram();
    if (saved)
        SaveToPsram(stamp);
    else
        CatchError([&] { saved = SaveToFile(stamp); });
    RebuildPreparedTables();

    if (!saved) {
        // Only the file route can get here; a partly written image is removed.
        RemovePath(getfullfilename(kContextFile));
        error("$", TempCString(KXErrMsg[0] ? KXErrMsg : "Internal error"));
    }
    last_saved = stamp;
}

void RestoreContext(bool keep_file)
{
    CloseAudio(true);
    // Without a successful save neither place is read. The stamp stays in last_saved afterwards,
    // so an image in PSRAM or a kept file can be restored again.
    if (!last_saved || !(UsesPsram() ? RestoreFromPsram() : RestoreFromFile(keep_file)))
        error("Internal error");

    // What these modules remember describes the memory from before the copy, and would point at
    // the wrong things in the restored state.
    HeapHintsReset();
    ForgetWaitingBlocks();
    StepperForgetRetired();
    NameIndexForget();
    SymBindForget();
    IfTableForget();
    // The image holds no prepared tables, since SaveContext freed them before copying. They are
    // built last, once the restored heap is in place and the old references are gone.
    RebuildPreparedTables();
}

} // namespace fw
