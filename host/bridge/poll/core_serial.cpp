// What a program on the core sends out of COM1 and COM2, into the host's serial log line by line.
#include "host/bridge/core/core_table.h"
#include "host/devices/models/core_link.h"
#include "host/interpreter/storage/open_files.h"

#include <array>

namespace host {
namespace {

constexpr int kComPorts[] = {1, 2};
constexpr int kBytesPerRead = 4096;

void PollCoreComPorts()
{
    if (!g_CoreApi.qln_com_read)
        return;
    static std::array<char, kBytesPerRead + 4> bytes;
    for (const int port : kComPorts) {
        const int count = g_CoreApi.qln_com_read(port, bytes.data(), kBytesPerRead);
        if (count <= 0)
            continue;
        // A serial line carries bytes, which the log shows one character each.
        std::u16string text(size_t(count), u'\0');
        for (int i = 0; i < count; ++i)
            text[i] = char16_t(uint8_t(bytes[i]));
        WriteComText(port, text);
    }
}

void FinishComLines()
{
    PollCoreComPorts();
    for (const int port : kComPorts)
        FlushComLine(port);
}

const CoreStep kPoll{CorePoll::ComPorts, PollCoreComPorts};
const CoreStep kLastLook{CoreMoment::RunFinished, FinishComLines};

} // namespace
} // namespace host
