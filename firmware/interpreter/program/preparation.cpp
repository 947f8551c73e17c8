/*
 * Turns the stored images into the tables that a run needs. PrepareProgram drops the results of
 * the last preparation, selects the images, scans their statements for routines, TYPEs and
 * declarations, and then builds the name index and the IF table. The scan must come first, as the
 * index is filled from `subfun`. The first fault that counts ends the work and stays in
 * last_fault, from which ProgramValid, the editor's starting point and the printed message are
 * taken.
 */
#include "firmware/interpreter/program/preparation.h"

#include "firmware/editions/edition.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/calls/routine_layout.h"
#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/name_index.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/program/type_table.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/variable_store.h"
#include "firmware/interpreter/program/block_search.h"
#include "firmware/interpreter/program/if_table.h"
#include "firmware/interpreter/detokeniser.h"

namespace fw {
namespace {

ProgramFault last_fault;

// One pass over the library and the program.
class ProgramScan {
public:
    explicit ProgramScan(bool report) : report_(report) {}

    int declared_globals() const { return declared_globals_; }

    // Without `report` a faulty statement is only left out, so that the prompt can still use the rest.
    ProgramFault Scan(Text image)
    {
        for (StatementWalker walker(image); walker.NextCommand();) {
            if (const ProgramFault fault = Visit(walker); fault && report_)
                return fault;
        }
        return {};
    }

private:
    // A position is handed back even when AddRoutine or DefineType succeeds; a fault is told by
    // its message not being null.
    ProgramFault Visit(StatementWalker& walker)
    {
        const int command = walker.command();
        // A CONST inside a SUB or FUNCTION is local and left out of the count, while DIM and
        // STATIC count wherever they stand.
        if (command == cmdDIM || command == cmdSTATIC || (command == cmdCONST && !in_routine_))
            declared_globals_ += DeclaredNames(walker.statement());
        else if (command == cmdENDSUB || command == cmdENDFUNCTION)
            in_routine_ = false;
        else if (command == cmdSUB || command == cmdFUN || command == cmdCSUB)
            return {AddRoutine(walker), walker.statement()};
        else if (command == cmdTYPE)
            return DefineType(walker);
        return {};
    }

    const char* AddRoutine(const StatementWalker& walker)
    {
        // Set ahead of the checks, so that the constants of a routine that is left out still count
        // as local. A CSUB opens no such body.
        in_routine_ = walker.command() != cmdCSUB;
        if (routines_ == kMaxRoutines)
            return "Too many subroutines and functions";
        if (!StartsName(*walker.arguments()))
            return "Invalid identifier";
        if (NameAt(walker.arguments()).size() > kMaxNameLength)
            return "Function name too long";
        subfun[routines_++] = walker.statement();
        // The null moves along with each entry, so the list is complete after every step. The
        // array has one entry more than kMaxRoutines, which gives the null a place behind the last
        // possible routine.
        subfun[routines_] = nullptr;
        return nullptr;
    }

    bool report_;
    bool in_routine_ = false;
    int routines_ = 0;
    int declared_globals_ = 0;
};

// An image's first record.
const BinaryRecord* FirstRecord(Text image)
{
    const ImageParts parts = SplitImage(image);
    return parts.intact ? parts.begin().record : nullptr;
}

void SelectImages()
{
    const bool library = LibraryInUse();
    LoadProgramFonts(library ? LibMemory : nullptr, ProgMemory);
    // Null when no library is in use, so that no pointer into an earlier one stays behind.
    CFunctionLibrary = library ? FirstRecord(LibMemory) : nullptr;
    CFunctionFlash = FirstRecord(ProgMemory);

    SymSetLibrary(LibraryInUse() ? LibMemory : nullptr);
    SymSetProgram(ProgMemory);
    SymOffLine = SymFindOff(ProgMemory);
    SymBindInit();
}

ProgramFault BuildTables(bool report)
{
    ProgramScan scan(report);
    // One scan serves all images, so routine numbers and the count of globals run on from one
    // image to the next.
    for (const Text image : ImagesInUse()) {
        if (const ProgramFault fault = scan.Scan(image))
            return fault;
    }
    if (const ProgramFault fault = NameIndexBuild(report))
        return fault;
    IfTableBuild();
    // The space for globals and the compiled stream serve a run, so a preparation for the prompt
    // leaves both out.
    if (report) {
        VarChunkReserve(scan.declared_globals());
        if constexpr (kEdition.has_compiler)
            RBPrepare();
    }
    return {};
}

} // namespace

Text subfun[kMaxRoutines + 1];
bool ProgramValid = false;
// Starts at 1 because cache entries and the store of kept copies start out zeroed: their
// generation 0 then counts as outdated.
constinit uint32_t g_ProgramGeneration = 1;

void ForgetPreparedProgram()
{
    ForgetProgramPositions();
    FreePreparedTables();
    // Readers stop at the first null, so clearing the first entry empties the whole list.
    subfun[0] = nullptr;
    RBLive = false;
    StructTableForget();
    SubLayoutForget();
    ForgetBlockEnds();
}

int PrepareProgram(bool report)
{
    ForgetPreparedProgram();
    SymPreparing = true;
    SelectImages();
    last_fault = BuildTables(report);
    SymPreparing = false;

    ProgramValid = !last_fault;
    if (last_fault) {
        // A fault in the library, or one without a place such as "Not enough memory", gives the
        // editor no line to start at.
        StartEditPoint = InProgramMemory(last_fault.position) ? LineOf(last_fault.position) : nullptr;
        StartEditChar = 0;
    }
    return ProgramValid ? 0 : 1;
}

void PrintFaultyLine(Text position)
{
    const Text line = LineOf(position);
    if (!line)
        return;
    ListedLine listed;
    llist(listed, line);
    StartNewLine();
    if (InProgramMemory(line))
        KXPrintf("[%d] ", OwnLineNumber(line));
    else
        KXPrintString("[LIBRARY] ");
    KXPrintString(listed.data());
    KXPrintString("\r\n");
}

void PrintPreprogramError()
{
    if (!last_fault)
        return;
    PrintFaultyLine(last_fault.position);
    KXPrintf("Error: %s\r\n", last_fault.message);
}

bool PrepareForRun()
{
    if (PrepareProgram(true) != 0)
        PrintPreprogramError();
    return ProgramValid;
}

// `subfun` and the TYPE table are fixed arrays and stay valid, which is what lets
// RebuildPreparedTables do without a new scan.
void FreePreparedTables()
{
    NameIndexFree();
    SymBindFree();
    IfTableFree();
}

void RebuildPreparedTables()
{
    ForgetProgramPositions();
    SymBindInit();
    // The result is dropped: without `report` duplicates and a lack of memory are passed over.
    NameIndexBuild(false);
    IfTableBuild();
}

void HeapReleaseForBuffer()
{
    FreePreparedTables();
    VarChunksFree();
}

} // namespace fw
