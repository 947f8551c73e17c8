// File numbers 1 to 10: files on the drives and the simulated COM ports, whose other end is the Serial Terminal.
// Channel text maps bytes to characters one to one, so that codes 0 to 255 survive a file.
#pragma once

#include "host/interpreter/core/value.h"
#include "platform/open_file.h"

#include <array>
#include <string>

namespace host {

inline constexpr int kFileNumbers = 10;
inline constexpr int kComPorts = 2;

enum class ChannelKind { Free, File, Com };
enum class FileMode { Input = 1, Output = 2, Append = 3, Random = 4 };

struct OpenChannel {
    ChannelKind kind = ChannelKind::Free;
    platform::OpenFile file;
    FileMode mode = FileMode::Input;
    uint64_t position = 0; // of the next byte, from 0
    uint64_t device = 0;   // which file it is, whatever name it was opened by
    uint64_t inode = 0;
    int port = 0;
};

// Indexed by the file number; 0 is never used.
inline std::array<OpenChannel, kFileNumbers + 1> g_OpenFiles;

struct ComPort {
    int bound_file = 0;     // 0: none
    std::u16string rx;      // sent by the user, not yet read by the program
    std::u16string tx_line; // sent by the program since the last line end
};

// Indexed by the port number; 0 is never used.
inline std::array<ComPort, kComPorts + 1> g_ComPorts;
inline int g_GpsPort = 0;        // the port that OPEN ... AS GPS took
inline double g_GpsTimeZone = 0; // hours

// An optional "#" and a number 1 to 10; 0 after an error.
int ParseFileNumber();

// The same, and the number must be open.
int ParseOpenFileNumber();

// Frees the number, whatever it holds.
void CloseFileChannel(int number);

// Whether a file that the PC path names is open under some number, however it was named.
bool IsFileOpen(const std::string& path);

// Writes the text as it stands, with no line end added.
void WriteFileChannel(int number, std::u16string_view text);

// Text that the program sends out on a COM port, shown line by line in the Serial Terminal.
void WriteComText(int port, std::u16string_view text);
void FlushComLine(int port);

// OPEN and CLOSE, and EOF( ), LOC( ), LOF( ) and INPUT$( ).
void StmtOpen();
void StmtClose();
void FnEof(InterpValue& result);
void FnLoc(InterpValue& result);
void FnLof(InterpValue& result);
void FnInput(InterpValue& result);

} // namespace host
