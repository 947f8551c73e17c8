// OPEN, CLOSE and the functions that ask an open number about its file or port.
#include "host/interpreter/storage/open_files.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/syntax.h"
#include "host/interpreter/storage/drive_paths.h"

namespace host {
namespace {

constexpr int64_t kComBufferSize = 256; // what LOF says of a port
constexpr size_t kLongestLoggedLine = 1024; // of what a program sends to a port without a line end
constexpr double kLowestTimeZone = -12;
constexpr double kHighestTimeZone = 14;

struct ModeWord {
    std::string_view word;
    FileMode mode;
    platform::FileAccessMode access;
};

// INPUT asks for neither writing nor creation. OUTPUT alone empties an existing file; APPEND and
// RANDOM keep its bytes and differ in where the position starts.
constexpr ModeWord kModes[] = {
    {"INPUT", FileMode::Input, {}},
    {"OUTPUT", FileMode::Output, {.write = true, .create = true, .truncate = true}},
    {"APPEND", FileMode::Append, {.write = true, .create = true}},
    {"RANDOM", FileMode::Random, {.write = true, .create = true}},
};

std::string Number(int64_t n)
{
    return std::to_string(n);
}

// "COM1" or "COM2", alone or followed by ":" and settings that a simulated port ignores. 0 for any other name.
int ComPortOf(std::u16string_view name)
{
    const std::string upper = ToUpperName(TrimSpaces(name));
    // "com1: 9600" gives 1. "COM3" and "COM10" give 0 and are opened as files, the second because
    // its fifth character is not a colon.
    const bool is_com = upper.size() >= 4 && upper.starts_with("COM") && (upper[3] == '1' || upper[3] == '2') &&
                        (upper.size() == 4 || upper[4] == ':');
    return is_com ? upper[3] - '0' : 0;
}

void LogPortNote(int port, std::string_view text)
{
    AppendSerialLog(port, SerialDirection::Note, text);
}

// A port has two kinds of user: a file number, or the GPS, which takes no file number and is
// recorded in g_GpsPort.
bool IsPortTaken(int port)
{
    return g_ComPorts[port].bound_file != 0 || g_GpsPort == port;
}

// OPEN "COMn:..." AS GPS [, time zone [, ignored]]
void OpenGps(int port)
{
    g_GpsTimeZone = 0;
    if (AcceptText(",")) {
        // The zone may be left empty: in AS GPS,,1 the second comma follows at once, the zone
        // stays 0, and the 1 is evaluated and dropped.
        if (PeekChar() != ',')
            g_GpsTimeZone = EvalNumber();
        if (AcceptText(","))
            EvalNumber();
    }
    if (!ExpectStatementEnd())
        return;
    if (g_GpsTimeZone < kLowestTimeZone || g_GpsTimeZone > kHighestTimeZone) {
        g_GpsTimeZone = 0;
        return SetInterpreterError("OPEN ... AS GPS: the time zone is -12 to 14");
    }
    // There is one GPS at a time, so a receiver on either port refuses a second one.
    if (!Require(g_ComPorts[port].bound_file == 0 && g_GpsPort == 0, "COM" + Number(port) + " is already open"))
        return;
    g_GpsPort = port;
    AddSimulationLogLine("OPEN COM" + Number(port) + " AS GPS: the GPS window is the receiver");
    ShowGpsStatus();
}

void OpenPort(int number, int port, std::u16string_view name)
{
    if (!Require(!IsPortTaken(port), "COM" + Number(port) + " is already open"))
        return;
    // Assigning a whole new ComPort also empties `rx` and `tx_line`, so nothing from an earlier
    // use of the port reaches the new one.
    g_ComPorts[port] = {.bound_file = number};
    g_OpenFiles[number].kind = ChannelKind::Com;
    g_OpenFiles[number].port = port;
    LogPortNote(port, "opened as #" + Number(number) + "   (" + common::ToUtf8(TrimSpaces(name)) + ")");
}

void OpenFile(int number, const ModeWord& mode, std::u16string_view name)
{
    const std::string written = common::ToUtf8(name);
    const std::string path = ResolveBasicPath(written);
    if (ErrorPending())
        return;
    const std::string failure = mode.mode == FileMode::Input ? "File not found: " + written : "Cannot open " + written;

    // A folder opens for reading on Linux, and a file may not be opened twice, as on the board.
    const std::optional<platform::FileStatus> status = platform::ExamineFile(path);
    // These tests have to come before Open, because OUTPUT empties the file as it opens it. A file
    // that is open under another number would otherwise lose its bytes before the refusal.
    if (!Require(!path.empty() && !(status && status->is_folder) && !IsFileOpen(path), failure))
        return;
    OpenChannel& channel = g_OpenFiles[number];
    if (!Require(channel.file.Open(path, mode.access), failure))
        return;
    // Examined again because OUTPUT, APPEND and RANDOM may just have created the file, which had
    // no status before. IsFileOpen compares the device and inode kept here.
    const std::optional<platform::FileStatus> opened = platform::ExamineFile(path);
    // Set only after Open succeeded, so a failed OPEN leaves the number free.
    channel.kind = ChannelKind::File;
    channel.mode = mode.mode;
    // APPEND to a file of 10 bytes starts at position 10, which LOC reports as 11. The other modes
    // start at 0.
    channel.position = mode.mode == FileMode::Append ? channel.file.Size() : 0;
    channel.device = opened ? opened->device : 0;
    channel.inode = opened ? opened->inode : 0;
}

void CloseAllChannels()
{
    // The numbers are closed before the ports are reset, because closing a COM number still logs
    // the unfinished line held in its port.
    for (int number = 1; number <= kFileNumbers; ++number)
        CloseFileChannel(number);
    for (ComPort& port : g_ComPorts)
        port = {};
    const bool had_gps = g_GpsPort != 0;
    g_GpsPort = 0;
    g_GpsTimeZone = 0;
    if (had_gps)
        ShowGpsStatus();
}
// A static object, so CloseAllChannels is handed to RunReset during start-up and needs no call in
// this file.
const RunReset kReset{CloseAllChannels};

// ( [count ,] [#]n ): the open number, with the scan after the ")". 0 after an error.
int ScanChannelArgument(int64_t* count = nullptr)
{
    if (!ExpectText("(", "Expected ("))
        return 0;
    // With `count` the form is that of INPUT$, where the count comes first and is rounded to a
    // whole number. EOF, LOC and LOF pass none.
    if (count) {
        *count = RoundHalfAway(EvalNumber());
        if (!ExpectText(",", "Expected , and the file number"))
            return 0;
    }
    const int number = ParseOpenFileNumber();
    return ErrorPending() || !ExpectText(")", "Expected )") ? 0 : number;
}

void ReadFileBytes(OpenChannel& channel, int64_t count, InterpValue& result)
{
    const uint64_t size = channel.file.Size();
    // Both values are unsigned, so a position past the end has to be caught before subtracting, or
    // `left` would wrap to a huge number.
    const uint64_t left = size > channel.position ? size - channel.position : 0;
    // Clamped to what the file still has: with 10 bytes, position 8 and a count of 5, two bytes
    // are read. A negative count reads none.
    std::string bytes(static_cast<size_t>(std::clamp<int64_t>(count, 0, static_cast<int64_t>(left))), '\0');
    const std::optional<size_t> read = channel.file.ReadAt(channel.position, bytes.data(), bytes.size());
    // A failed read gives an empty string and leaves the position where it was. A short read moves
    // it by the bytes that arrived.
    bytes.resize(read.value_or(0));
    channel.position += bytes.size();
    SetValueString(result, common::BytesToText(bytes));
}

} // namespace

int ParseFileNumber()
{
    AcceptText("#");
    const int64_t number = EvalInteger();
    if (ErrorPending() || !Require(number >= 1 && number <= kFileNumbers, "File number must be 1 to 10"))
        return 0;
    return static_cast<int>(number);
}

int ParseOpenFileNumber()
{
    const int number = ParseFileNumber();
    if (number == 0)
        return 0;
    return Require(g_OpenFiles[number].kind != ChannelKind::Free, "File number #" + Number(number) + " is not open")
               ? number
               : 0;
}

void CloseFileChannel(int number)
{
    OpenChannel& channel = g_OpenFiles[number];
    if (channel.kind == ChannelKind::File)
        channel.file.Close();
    if (channel.kind == ChannelKind::Com) {
        // The unfinished line is logged first, so it stands above "closed" in the terminal.
        // `bound_file` is cleared last, and from then on the port can be opened again.
        FlushComLine(channel.port);
        LogPortNote(channel.port, "closed");
        g_ComPorts[channel.port].bound_file = 0;
    }
    channel.kind = ChannelKind::Free;
}

bool IsFileOpen(const std::string& path)
{
    const std::optional<platform::FileStatus> status = platform::ExamineFile(path);
    // Compares device and inode and not the name, so another spelling of the path or a link to the
    // same file is found too. A path without a status is not open.
    return status && std::ranges::any_of(g_OpenFiles, [&](const OpenChannel& channel) {
               return channel.kind == ChannelKind::File && channel.device == status->device &&
                      channel.inode == status->inode;
           });
}

void WriteFileChannel(int number, std::u16string_view text)
{
    OpenChannel& channel = g_OpenFiles[number];
    if (channel.kind == ChannelKind::Com)
        return WriteComText(channel.port, text);
    // A free number returns here without an error, as the first test already decides. A file
    // opened for INPUT does raise one.
    if (channel.kind != ChannelKind::File ||
        !Require(channel.mode != FileMode::Input, "File #" + Number(number) + " is open for INPUT"))
        return;
    const std::string bytes = common::TextToBytes(text);
    const size_t written = channel.file.WriteAt(channel.position, bytes.data(), bytes.size());
    // Moves by what was really written, even when that is less than asked, so the position matches
    // the file before the error is raised.
    channel.position += written;
    RaiseUnless(written == bytes.size(), "Cannot write to file #" + Number(number));
}

// What waits in the line holds no line end, so only the new text is searched for one. A line that grows too long
// for a row is logged a row at a time, as a terminal would wrap it.
void WriteComText(int port, std::u16string_view text)
{
    std::u16string& line = g_ComPorts[port].tx_line;
    // With "AB" waiting and "C\r\nD" arriving, the search starts at 2 and finds the line end at 3.
    // "ABC" is logged, 5 characters are erased and "D" waits. From then on the search starts at 0,
    // because the erase moved the rest to the front.
    size_t from = line.size();
    line.append(text);
    for (size_t end; (end = line.find_first_of(u"\r\n", from)) != line.npos; from = 0) {
        AppendSerialLog(port, SerialDirection::FromProgram, common::ToUtf8(std::u16string_view(line).substr(0, end)));
        line.erase(0, end + (line.compare(end, 2, u"\r\n") == 0 ? 2 : 1));
    }
    // Of 2500 characters without a line end, two rows of 1024 are logged and 452 keep waiting.
    // Exactly 1024 stay in the line until more text, a line end or a flush comes.
    while (line.size() > kLongestLoggedLine) {
        AppendSerialLog(port, SerialDirection::FromProgram,
                        common::ToUtf8(std::u16string_view(line).substr(0, kLongestLoggedLine)));
        line.erase(0, kLongestLoggedLine);
    }
}

// Logs what waits without a line end. An empty line logs nothing, so closing a port right after a
// full line adds no blank row.
void FlushComLine(int port)
{
    std::u16string& line = g_ComPorts[port].tx_line;
    if (!line.empty())
        AppendSerialLog(port, SerialDirection::FromProgram, common::ToUtf8(line));
    line.clear();
}

// OPEN name$ FOR mode AS [#]n | OPEN "COMn:..." AS [#]n | OPEN "COMn:..." AS GPS [, zone]
void StmtOpen()
{
    const std::u16string name = EvalString();
    if (ErrorPending())
        return;
    // The name decides the syntax of the rest: a port has no FOR part, and a file must have one.
    const int port = ComPortOf(name);
    const ModeWord* mode = nullptr;
    if (port == 0) {
        if (!ExpectKeyword("FOR", "Expected FOR INPUT, OUTPUT, APPEND or RANDOM"))
            return;
        // AcceptKeyword moves the scan past the word it matches, so the search both finds the row
        // and reads the mode. It stops at the first match.
        mode = std::ranges::find_if(kModes, [](const ModeWord& row) { return AcceptKeyword(row.word); });
        if (!Require(mode != std::end(kModes), "Expected INPUT, OUTPUT, APPEND or RANDOM"))
            return;
    }
    if (!ExpectKeyword("AS", "Expected AS #n"))
        return;
    // GPS is tried for ports only, and before a file number is read, since this form has none.
    if (port != 0 && AcceptKeyword("GPS"))
        return OpenGps(port);

    const int number = ParseFileNumber();
    if (number == 0 || !ExpectStatementEnd() ||
        !Require(g_OpenFiles[number].kind == ChannelKind::Free, "File number #" + Number(number) + " is already open"))
        return;
    if (port != 0)
        OpenPort(number, port, name);
    else
        OpenFile(number, *mode, name);
}

// CLOSE [#]n [, [#]n ...] | CLOSE GPS
void StmtClose()
{
    if (AcceptKeyword("GPS")) {
        if (!ExpectStatementEnd() || !Require(g_GpsPort != 0, "GPS not activated"))
            return;
        g_GpsPort = 0;
        g_GpsTimeZone = 0;
        ShowGpsStatus();
        return;
    }
    if (!Require(!AtStatementEnd(), "CLOSE needs a file number, e.g. CLOSE #1"))
        return;
    do {
        // Numbers are closed as they are read. If 2 is not open, CLOSE #1, #2 closes 1 and then
        // raises the error.
        const int number = ParseOpenFileNumber();
        if (number == 0)
            return;
        CloseFileChannel(number);
    } while (AcceptText(","));
    ReportLeftoverText();
}

// EOF([#]n)
void FnEof(InterpValue& result)
{
    const int number = ScanChannelArgument();
    if (number == 0)
        return;
    const OpenChannel& channel = g_OpenFiles[number];
    // For a port, the end means that nothing is waiting now, and it can change when the user sends
    // more. An empty file is at its end at once.
    const bool at_end = channel.kind == ChannelKind::Com ? g_ComPorts[channel.port].rx.empty()
                                                         : channel.position >= channel.file.Size();
    SetValueFloat(result, at_end ? 1 : 0);
}

// LOC([#]n): the position of the next byte from 1, or the characters waiting at a port
void FnLoc(InterpValue& result)
{
    const int number = ScanChannelArgument();
    if (number == 0)
        return;
    const OpenChannel& channel = g_OpenFiles[number];
    // A file just opened for INPUT gives 1, since positions are kept from 0.
    SetValueFloat(result, channel.kind == ChannelKind::Com ? static_cast<double>(g_ComPorts[channel.port].rx.size())
                                                           : static_cast<double>(channel.position + 1));
}

// LOF([#]n)
void FnLof(InterpValue& result)
{
    const int number = ScanChannelArgument();
    if (number == 0)
        return;
    const OpenChannel& channel = g_OpenFiles[number];
    // A port gives its fixed buffer size, however many characters are waiting.
    SetValueFloat(result, channel.kind == ChannelKind::Com ? kComBufferSize : static_cast<double>(channel.file.Size()));
}

// INPUT$(count, [#]n): what is there, never waiting for more
void FnInput(InterpValue& result)
{
    int64_t count = 0;
    const int number = ScanChannelArgument(&count);
    if (number == 0)
        return;
    OpenChannel& channel = g_OpenFiles[number];
    // ScanChannelArgument accepts open numbers alone, so whatever is not a file from here on is a
    // COM port.
    if (channel.kind == ChannelKind::File)
        return ReadFileBytes(channel, count, result);
    std::u16string& waiting = g_ComPorts[channel.port].rx;
    // A count above what is waiting takes all of it, and a negative count takes nothing.
    const size_t taken = static_cast<size_t>(std::clamp<int64_t>(count, 0, static_cast<int64_t>(waiting.size())));
    SetValueString(result, std::u16string_view(waiting).substr(0, taken));
    // Erased after the result is set, because the view above points into this string.
    waiting.erase(0, taken);
}

} // namespace host
