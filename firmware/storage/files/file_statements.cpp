// OPEN, CLOSE, SEEK and FLUSH, and the functions of a file number.

#include "common/text/ascii.h"
#include "firmware/devices/gps/gps_receiver.h"
#include "firmware/devices/serial/serial_ports.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/console/console.h"

#include <algorithm>

namespace fw {
namespace {

constexpr int kHighestComPort = kEdition.has_usb_host ? 6 : 2;

Text SkipHash(Text text)
{
    return text + (*text == '#');
}

// Any value is accepted here; the routine that uses the number judges it.
int ReadFileNumber(Text text)
{
    if (*text == 0)
        SyntaxError();
    return std::clamp<int64_t>(getinteger(SkipHash(text)), -1, kMaxOpenFiles + 1);
}

int ReadOpenFileNumber(Text text)
{
    const int fnbr = ReadFileNumber(text);
    CheckFileNumber(fnbr);
    return fnbr;
}

// The port of a specification that begins "COM1:", or 0.
int ComPortNamed(std::string_view name)
{
    if (name.size() < 5 || !common::StartsWithIgnoringCase(name, "COM") || name[4] != ':')
        return 0;
    const int port = name[3] - '0';
    return port >= 1 && port <= kHighestComPort ? port : 0;
}

// OPEN name$ FOR mode AS [#]n
void FileOpen(const char* name, Text mode_word, Text number)
{
    static constexpr KeywordValue<FileMode> kModes[] = {{"OUTPUT", FileMode::Output},
                                                        {"APPEND", FileMode::Append},
                                                        {"INPUT", FileMode::Input},
                                                        {"RANDOM", FileMode::Random}};
    const auto* mode = MatchKeyword(mode_word, kModes);
    if (!mode || *mode_word != 0)
        error("File access mode");
    BasicFileOpen(name, ReadFileNumber(number), mode->value);
}

// OPEN spec$ AS [#]n
void OpenSerialPort(const char* specification, Text number)
{
    const int fnbr = getint(SkipHash(number), 1, kMaxOpenFiles);
    if (IsFileNumberInUse(fnbr))
        StandardError(Err::AlreadyOpen);
    const int port = ComPortNamed(specification);
    SerialOpen(specification);
    AssignComPort(fnbr, port);
}

// OPEN spec$ AS GPS [, offset [, monitor]]
void OpenGpsPort(const char* specification, const ArgumentItems& items)
{
    const double offset_hours = items.count() >= 5 ? getnumber(items[4]) : 0;
    if (!(offset_hours >= -12 && offset_hours <= 14))
        error("Invalid Time Offset");
    const bool monitor = items.count() == 7 && getint(items[6], 0, 1);

    const int fnbr = FindFreeFileNbr();
    const int port = ComPortNamed(specification);
    SerialOpen(specification);
    AssignComPort(fnbr, port);
    StartGpsReceiver(fnbr, static_cast<int>(offset_hours * 3600), monitor);
}

void CloseGpsPort()
{
    if (GPSfnbr == 0)
        error("Not open");
    ForceFileClose(GPSfnbr);
}

void WaitUntilSent(int fnbr)
{
    while (ComPortOf(fnbr) && SerialTxStatus(ComPortOf(fnbr)) > 0)
        CheckAbort();
}

void CloseNumber(Text number)
{
    const int fnbr = getint(SkipHash(number), 1, kMaxOpenFiles);
    CheckFileNumber(fnbr);
    WaitUntilSent(fnbr);
    if (IsFileOpen(fnbr))
        FileClose(fnbr);
    else
        ForceFileClose(fnbr);
}

} // namespace

void cmd_open()
{
    const ArgumentItems items = makeargs(cmdline, 7, {tokenAS, tokenFOR, ','});
    if (items.count() < 3 || items.count() % 2 == 0)
        SyntaxError();
    const char* name = getCstring(items[0]);
    if (ComPortNamed(name) && checkstring(items[2], "GPS"))
        OpenGpsPort(name, items);
    else if (ComPortNamed(name))
        OpenSerialPort(name, items[2]);
    else if (items.count() == 5)
        FileOpen(CheckedFileName(name), items[2], items[4]);
    else
        error("Invalid COM port");
}

// CLOSE [#]n | GPS [, ...]
void cmd_close()
{
    const Arguments args(cmdline, 2 * kMaxOpenFiles);
    if (args.items() % 2 == 0)
        SyntaxError();
    for (int i = 0; i < args.size(); ++i)
        args.Is(i, "GPS") ? CloseGpsPort() : CloseNumber(args[i]);
}

// SEEK [#]n, position
void cmd_seek()
{
    const Arguments args(cmdline, 2);
    if (args.items() != 3)
        SyntaxError();
    const int fnbr = ReadFileNumber(args[0]);
    if (!IsFileOpen(fnbr))
        StandardError(Err::FileNumber);
    positionfile(fnbr, args.Int(1, 1, INT32_MAX) - 1);
}

// FLUSH [#]n
void cmd_flush()
{
    WaitUntilSent(ReadOpenFileNumber(cmdline));
}

// EOF([#]n)
void fun_eof()
{
    ReturnInteger(KXfeof(ReadFileNumber(SkipSpaces(ep))));
}

// LOC([#]n): the next byte's position in a file, or the count of the bytes waiting on a line
void fun_loc()
{
    const int fnbr = ReadOpenFileNumber(SkipSpaces(ep));
    if (IsFileOpen(fnbr))
        ReturnInteger(int64_t{filegetpos(fnbr)} + 1);
    else
        ReturnInteger(fnbr == 0 ? kbhitConsole() : SerialRxStatus(ComPortOf(fnbr)));
}

// LOF([#]n): a file's size, or the room in a serial port's transmit ring
void fun_lof()
{
    const int fnbr = ReadOpenFileNumber(SkipSpaces(ep));
    const int port = ComPortOf(fnbr);
    ReturnInteger(port ? SerialTxBufferSize(port) - SerialTxStatus(port) : FileLength(fnbr));
}

// INPUT$(count, [#]n): never waits for more
void fun_inputstr()
{
    const Arguments args(ep, 2);
    if (args.items() != 3)
        SyntaxError();
    const int wanted = args.Int(0, 1, kMaxStringLength);
    const int fnbr = ReadOpenFileNumber(args[1]);

    uint8_t* text = GetTempStrMemory();
    text[0] = 0;
    while (text[0] < wanted && !KXfeof(fnbr))
        text[++text[0]] = fnbr == 0 ? getConsole() : KXfgetc(fnbr);
    ReturnTempString(text);
}

} // namespace fw
