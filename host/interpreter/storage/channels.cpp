// What is done through an open number: SEEK, FLUSH, INPUT # and LINE INPUT #; and the DIR$ and CWD$ functions.
#include "common/paths/wildcard.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/file_listing.h"
#include "host/interpreter/storage/file_statements.h"
#include "host/interpreter/storage/open_files.h"

namespace host {
namespace {

constexpr int64_t kComPollMs = 20;
constexpr size_t kReadBlock = 4096;

std::string Number(int64_t n)
{
    return std::to_string(n);
}

// The names of the last DIR$ search, and how many of them have been given.
struct DirSearch {
    std::vector<std::string> names;
    size_t given = 0;
};
DirSearch g_DirEntries;

void ForgetDirSearch()
{
    g_DirEntries = {};
}
const RunReset kReset{ForgetDirSearch};

enum class LineRead { Line, NotYet, Failed };

// The next line of a file, without its CR LF or LF.
LineRead ReadFileLine(int number, std::u16string& line)
{
    OpenChannel& channel = g_OpenFiles[number];
    if (!Require(channel.mode != FileMode::Output && channel.mode != FileMode::Append,
                 "File #" + Number(number) + " is open for OUTPUT") ||
        !Require(channel.position < channel.file.Size(), "Reading past the end of file #" + Number(number)))
        return LineRead::Failed;
    const uint64_t start = channel.position;
    std::string bytes;
    for (char block[kReadBlock];;) {
        const size_t read = channel.file.ReadAt(channel.position, block, sizeof block).value_or(0);
        const std::string_view part(block, read);
        const size_t end = part.find('\n');
        bytes.append(part.substr(0, end));
        channel.position += end == part.npos ? read : end + 1;
        if (end != part.npos || read < sizeof block)
            break;
        // A line is read whole before it is taken apart. One longer than any string may be, as in a large file
        // without line ends, is refused before it takes the PC's memory, and the file stays where it was.
        if (!CheckAllocation(static_cast<int64_t>(bytes.size()), sizeof(char16_t))) {
            channel.position = start;
            return LineRead::Failed;
        }
    }
    if (bytes.ends_with('\r'))
        bytes.pop_back();
    line = common::BytesToText(bytes);
    return LineRead::Line;
}

// A line ends at the first CR or LF, and CR LF counts as one end.
LineRead ReadPortLine(int port, std::u16string& line)
{
    std::u16string& waiting = g_ComPorts[port].rx;
    const size_t end = waiting.find_first_of(u"\r\n");
    if (end == waiting.npos)
        return LineRead::NotYet;
    line = waiting.substr(0, end);
    waiting.erase(0, end + (waiting.compare(end, 2, u"\r\n") == 0 ? 2 : 1));
    return LineRead::Line;
}

LineRead ReadFileChannelLine(int number, std::u16string& line)
{
    const OpenChannel& channel = g_OpenFiles[number];
    return channel.kind == ChannelKind::Com ? ReadPortLine(channel.port, line) : ReadFileLine(number, line);
}

// A field in double quotes loses them.
std::u16string_view Unquoted(std::u16string_view field)
{
    field = TrimSpaces(field);
    return field.size() >= 2 && field.front() == '"' && field.back() == '"' ? field.substr(1, field.size() - 2) : field;
}

void AssignText(std::u16string_view text)
{
    const VariableRef variable = ScanVariableForWrite();
    if (ErrorPending())
        return;
    AssignVariable(variable, variable.IsString() ? StringValue(text) : FloatValue(ParseDecimalNumber(text)));
}

void AssignFields(std::u16string_view line)
{
    do {
        const size_t comma = line.find(u',');
        AssignText(Unquoted(line.substr(0, comma)));
        line.remove_prefix(comma == line.npos ? line.size() : comma + 1);
    } while (!ErrorPending() && AcceptText(","));
}

// Names in the PC folder that match, of the kind asked for, in name order.
enum DirKind { kFiles = 1, kFolders = 2, kBoth = 3 };

int ScanDirKind()
{
    if (!AcceptText(","))
        return kFiles;
    static constexpr std::pair<std::string_view, int> kKinds[] = {{"FILE", kFiles}, {"DIR", kFolders}, {"ALL", kBoth}};
    for (const auto& [word, kind] : kKinds) {
        if (AcceptKeyword(word))
            return kind;
    }
    SetInterpreterError("Expected FILE, DIR or ALL");
    return kFiles;
}

void StartDirSearch()
{
    std::string pattern = common::ReplaceAll(EvalUtf8String(), "\\", "/");
    const int kind = ScanDirKind();
    if (!ExpectText(")", "Expected )"))
        return;
    const size_t slash = pattern.rfind('/');
    const std::string folder = slash == pattern.npos ? "" : pattern.substr(0, slash + 1);
    std::string names = slash == pattern.npos ? pattern : pattern.substr(slash + 1);
    const std::string path = ResolveBasicPath(folder);
    if (ErrorPending())
        return;
    g_DirEntries = {};
    for (const FolderEntry& entry : ListMatchingEntries(path, names.empty() ? "*" : names)) {
        if (kind & (entry.is_folder ? kFolders : kFiles))
            g_DirEntries.names.push_back(entry.name);
    }
}

} // namespace

// SEEK [#]n, position: the first byte is at position 1
void StmtSeek()
{
    const int number = ParseOpenFileNumber();
    if (number == 0 || !ExpectText(",", "Expected ,"))
        return;
    const int64_t position = EvalInteger();
    if (!ExpectStatementEnd() || !Require(g_OpenFiles[number].kind == ChannelKind::File, "SEEK only works on files"))
        return;
    g_OpenFiles[number].position = static_cast<uint64_t>(std::max<int64_t>(position, 1) - 1);
}

// FLUSH [#]n. A file has nothing waiting, since every write goes to the PC at once; a port shows its partial line.
void StmtFlush()
{
    const int number = ParseOpenFileNumber();
    if (number == 0)
        return;
    if (g_OpenFiles[number].kind == ChannelKind::Com)
        FlushComLine(g_OpenFiles[number].port);
    ReportLeftoverText();
}

// INPUT #n, variable [, variable ...] | LINE INPUT #n, variable$
void StmtInputFile(bool is_line)
{
    const int number = ParseOpenFileNumber();
    if (number == 0 || !ExpectText(",", "Expected , after the file number"))
        return;
    std::u16string line;
    const LineRead read = ReadFileChannelLine(number, line);
    if (read == LineRead::Failed)
        return;
    if (read == LineRead::NotYet) {
        // Asked again every 20 ms, so that the rest of the host stays responsive.
        const int port = g_OpenFiles[number].port;
        SetStatusText("Waiting for a line on COM" + Number(port) + " - type it in the Serial Terminal");
        return RepeatStatementAfter(kComPollMs);
    }
    if (is_line)
        AssignText(line);
    else
        AssignFields(line);
    if (!ErrorPending())
        ReportLeftoverText();
}

// DIR$(pattern [, FILE | DIR | ALL]) starts a search; DIR$ and DIR$() give its next name, or an empty text
void FnDir(InterpValue& result)
{
    if (AcceptText("(") && !AcceptText(")"))
        StartDirSearch();
    if (ErrorPending())
        return;
    const bool more = g_DirEntries.given < g_DirEntries.names.size();
    SetValueString(result, common::ToUtf16(more ? g_DirEntries.names[g_DirEntries.given] : std::string()));
    g_DirEntries.given += more ? 1 : 0;
}

// CWD$
void FnCwd(InterpValue& result)
{
    SetValueString(result, GetCurrentDirectoryText());
}

} // namespace host
