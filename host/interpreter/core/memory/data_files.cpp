// SAVE DATA and LOAD DATA: raw bytes between the simulated memory and a file on the simulated drives.
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/memory/memory_access.h"
#include "host/interpreter/core/memory/simulated_memory.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/drive_paths.h"
#include "platform/files.h"

namespace host {
namespace {

// Bounds the buffer that SAVE DATA allocates from a count given by the program.
constexpr int64_t kMostDataBytes = 16777216;

std::string Hex(int64_t address)
{
    return FormatIntegerInBase(address, 16);
}

} // namespace

// The whole statement is parsed and the count checked before the path is resolved or memory read,
// so a syntax error leaves no file behind. A count of 0 is allowed and writes an empty file.
void StmtSaveData()
{
    constexpr std::string_view kUsage = "Use SAVE DATA fname$, address, nBytes";
    const std::string name = EvalUtf8String();
    if (ErrorPending() || !ExpectCommaOrError(kUsage))
        return;
    const int64_t address = EvalInteger();
    if (ErrorPending() || !ExpectCommaOrError(kUsage))
        return;
    const int64_t count = EvalInteger();
    if (ErrorPending() || !Require(count >= 0 && count <= kMostDataBytes, "Number out of bounds") ||
        !ExpectStatementEnd())
        return;
    const std::string path = ResolveBasicPath(name);
    if (ErrorPending())
        return;
    std::string bytes(static_cast<size_t>(count), '\0');
    // The address wraps instead of overflowing when a range runs past the largest integer.
    for (int64_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(PeekSimulatedByte(WrappingAdd(address, i)));
    // An empty path counts as a failed write, and the error shows the name as the program gave it.
    if (!Require(!path.empty() && platform::WriteFileAtomically(path, bytes), "Cannot write " + name))
        return;
    AddSimulationLogLine("SAVE DATA " + name + ": " + std::to_string(count) + " bytes from &H" + Hex(address));
    RefreshDrivePane();
}

void StmtLoadData()
{
    const std::string name = EvalUtf8String();
    if (ErrorPending() || !ExpectCommaOrError("Use LOAD DATA fname$, address"))
        return;
    const int64_t address = EvalInteger();
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    const std::string path = ResolveBasicPath(name);
    if (ErrorPending())
        return;
    // The file is read whole before the first poke, so a missing one leaves the memory as it was.
    // Its size decides how many bytes are loaded.
    const std::optional<std::string> bytes = path.empty() ? std::nullopt : platform::ReadFile(path);
    if (!Require(bytes.has_value(), "File not found"))
        return;
    // Stops at the first poke that raises an error; the bytes before it stay written.
    for (size_t i = 0; i < bytes->size() && !ErrorPending(); ++i)
        PokeByte(WrappingAdd(address, static_cast<int64_t>(i)), static_cast<uint8_t>((*bytes)[i]));
    AddSimulationLogLine("LOAD DATA " + name + ": " + std::to_string(bytes->size()) + " bytes to &H" + Hex(address));
}

} // namespace host
