// XMODEM, YMODEM and ZMODEM. On a board they move files over the console to a terminal program on a PC; here the PC
// is this one, so a transfer is a file dialog and a copy between a PC folder and drive A: or B:, or the program in the
// code window. The keyword changes only the messages, the suggested names, and whether several files may come.
#include "common/text/split.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/file_statements.h"
#include "host/interpreter/text/directives.h"
#include "host/interpreter/text/program_document.h"
#include "platform/files.h"

#include <filesystem>

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAllFiles = "All files (*.*)|*.*";
constexpr std::string_view kProgramFiles = "Kestrel programs (*.bas)|*.bas|All files (*.*)|*.*";

enum class Mode { Send, Receive, Crunch };

struct Transfer {
    std::string keyword; // "XMODEM", "YMODEM" or "ZMODEM"
    Mode mode;
    std::string file; // on drive A: or B:, as the program wrote it; empty for program memory
};

// The PC folder of the last dialog, where the next one starts; it ends in "/".
std::string g_TransferPcFolder;
// Numbers the names that YMODEM suggests for the program: FILE1.DAT, FILE2.DAT, ...
int64_t g_YmodemFileCounter = 0;

void RememberPcFolder(const std::string& chosen)
{
    g_TransferPcFolder = fs::path(chosen).parent_path().string();
    if (!g_TransferPcFolder.empty() && !g_TransferPcFolder.ends_with('/'))
        g_TransferPcFolder += '/';
}

uint64_t SizeOf(const std::string& path)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

// The whole source is read before the target is replaced, so that a dialog which picks the very file at the other
// end of the copy leaves it as it was instead of emptying it.
bool CopyFileBytes(const std::string& from, const std::string& to)
{
    const std::optional<std::string> bytes = platform::ReadFile(from);
    return bytes && !to.empty() && platform::WriteFileAtomically(to, *bytes);
}

// The program's name when its file lies in drive A:'s folder; else empty.
std::string GetDriveAProgramName()
{
    if (g_ProgramPath.empty())
        return {};
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(fs::path(g_ProgramPath).parent_path(), error);
    const fs::path drive = fs::weakly_canonical(g_DriveFolders[kDriveA].folder, error);
    return !error && folder == drive ? fs::path(g_ProgramPath).filename().string() : std::string();
}

std::string SuggestedProgramName(std::string_view keyword)
{
    if (std::string name = GetDriveAProgramName(); !name.empty())
        return name;
    if (keyword == "YMODEM")
        return "FILE" + std::to_string(++g_YmodemFileCounter) + ".DAT";
    return keyword == "ZMODEM" ? "FILE.DAT" : "program.bas";
}

void Send(const Transfer& transfer)
{
    const std::string& k = transfer.keyword;
    std::string source;
    std::string name;
    if (transfer.file.empty()) {
        name = SuggestedProgramName(k);
    } else {
        source = ResolveBasicPath(transfer.file);
        if (ErrorPending() || !Require(platform::IsFile(source), "File not found: " + transfer.file))
            return;
        name = fs::path(source).filename().string();
    }
    const std::optional<std::string> chosen =
        AskPcSaveFile(k + " SEND: where should the PC save " + name + "?", g_TransferPcFolder + name, kAllFiles);
    if (!chosen)
        return ConsolePrint(k + ": the PC cancelled the transfer");
    const bool written = source.empty() ? WriteTextFile(*chosen, GetEditorText()) : CopyFileBytes(source, *chosen);
    if (!Require(written, "The PC could not write " + *chosen))
        return;
    RememberPcFolder(*chosen);
    const std::string size = std::to_string(SizeOf(*chosen));
    ConsolePrint(k + ": sent " + size + " bytes");
    AddSimulationLogLine(k + " SEND " + name + " -> PC " + *chosen + " (" + size + " bytes)");
}

// ZMODEM RECEIVE "*" or "folder/*": each chosen file into that folder, under its own name.
void ReceiveSeveral(const Transfer& transfer)
{
    const std::string prefix = transfer.file.substr(0, transfer.file.size() - 1);
    const std::vector<std::string> chosen =
        AskPcOpenFiles("ZMODEM RECEIVE: choose the files the PC sends", g_TransferPcFolder, kAllFiles);
    if (chosen.empty())
        return ConsolePrint("ZMODEM: the PC cancelled the transfer");
    RememberPcFolder(chosen.front());
    size_t count = 0;
    uint64_t total = 0;
    for (const std::string& path : chosen) {
        const std::string name = prefix + fs::path(path).filename().string();
        const std::string target = ResolveBasicPath(name);
        if (ErrorPending())
            break;
        if (!Require(CopyFileBytes(path, target),
                     "Cannot write " + name + " (" + std::to_string(count) + " files received before it)"))
            break;
        ++count;
        total += SizeOf(target);
        AddSimulationLogLine("ZMODEM RECEIVE PC " + path + " -> " + name);
    }
    RefreshDrivePane();
    if (!ErrorPending())
        ConsolePrint("ZMODEM: received " + std::to_string(count) + " file" + (count == 1 ? "" : "s") + ", " +
                     std::to_string(total) + " bytes");
}

void ReceiveOne(const Transfer& transfer)
{
    const std::string& k = transfer.keyword;
    const std::optional<std::string> chosen =
        AskPcOpenFile(k + " RECEIVE: choose the file the PC sends", g_TransferPcFolder, kProgramFiles);
    if (!chosen)
        return ConsolePrint(k + ": the PC cancelled the transfer (nothing was changed)");
    RememberPcFolder(*chosen);
    std::optional<std::string> text = ReadTextFile(*chosen);
    if (!Require(text.has_value(), "The PC could not read " + *chosen))
        return;
    const bool crunch = transfer.mode == Mode::Crunch;
    if (crunch)
        text = CrunchProgramText(*text);

    if (transfer.file.empty()) {
        if (!LoadNewProgram(*text, "", false, false))
            return;
        ConsolePrint(k + ": received " + std::to_string(common::WithLineEnds(*text, "\r\n").size()) +
                     " bytes into program memory");
        AddSimulationLogLine(k + " RECEIVE PC " + *chosen + " -> program memory");
        return RefreshDrivePane();
    }
    const std::string target = ResolveBasicPath(transfer.file);
    if (ErrorPending())
        return;
    const bool written = !target.empty() && (crunch ? WriteTextFile(target, *text) : CopyFileBytes(*chosen, target));
    if (!Require(written, "Cannot write " + transfer.file))
        return;
    ConsolePrint(k + ": received " + std::to_string(SizeOf(target)) + " bytes into " + transfer.file);
    AddSimulationLogLine(k + " RECEIVE PC " + *chosen + " -> " + transfer.file);
    RefreshDrivePane();
}

bool NamesSeveralFiles(std::string_view file)
{
    return file == "*" || file.ends_with("/*");
}

std::optional<Mode> ScanMode()
{
    if (AcceptKeyword("SEND") || AcceptKeyword("S"))
        return Mode::Send;
    if (AcceptKeyword("RECEIVE") || AcceptKeyword("R"))
        return Mode::Receive;
    if (AcceptKeyword("CRUNCH") || AcceptKeyword("C"))
        return Mode::Crunch;
    return std::nullopt;
}

// K SEND | RECEIVE | CRUNCH [file$]
void StmtTransfer(std::string keyword)
{
    const std::optional<Mode> mode = ScanMode();
    if (!Require(mode.has_value(), "Expected " + keyword + " SEND, RECEIVE or CRUNCH"))
        return;
    Transfer transfer{std::move(keyword), *mode, {}};
    if (!AtStatementEnd())
        transfer.file = EvalUtf8String();
    if (!ExpectStatementEnd())
        return;
    if (!Require(!transfer.file.empty() || g_AtCommandPrompt,
                 transfer.keyword + " without a file name can only be used at the command prompt"))
        return;
    FlushPendingConsoleText();

    if (transfer.mode == Mode::Send)
        return Send(transfer);
    if (!NamesSeveralFiles(transfer.file))
        return ReceiveOne(transfer);
    if (Require(transfer.keyword == "ZMODEM" && transfer.mode == Mode::Receive,
                "Only ZMODEM RECEIVE takes \"*\""))
        ReceiveSeveral(transfer);
}

} // namespace

void StmtXmodem()
{
    StmtTransfer("XMODEM");
}

void StmtYmodem()
{
    StmtTransfer("YMODEM");
}

void StmtZmodem()
{
    StmtTransfer("ZMODEM");
}

} // namespace host
