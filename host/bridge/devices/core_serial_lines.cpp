// What the Serial Terminal and the GPS window send to a program on the core: lines typed for its COM ports and its
// software serial input (DEVICE SERIALRX), and the GPS receiver's sentences on the port that the program reads.
#include "host/bridge/core/core_table.h"
#include "host/bridge/devices/core_asks.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/gps.h"
#include "host/devices/models/serial_input.h"
#include "host/toolkit/feature.h"
#include "platform/clock.h"

namespace host {
namespace {

// A receiver sends its sentences once a second.
constexpr int64_t kSendEveryMs = 1000;

CoreAnswer SendToSerialRx(int)
{
    if (!g_CoreRunActive || !g_CoreApi.qln_serialrx_send || g_SerialRxPin < 0)
        return std::nullopt;
    g_CoreApi.qln_serialrx_send(g_SerialToCore.data(), static_cast<int>(g_SerialToCore.size()));
    return 1;
}

// 1 when the program has the port open and took the bytes, 0 when it has not.
CoreAnswer SendToComPort(int port)
{
    if (!g_CoreRunActive || !g_CoreApi.qln_com_open)
        return std::nullopt;
    const bool is_open = g_CoreApi.qln_com_open(port) != 0;
    if (is_open)
        g_CoreApi.qln_com_write(port, g_SerialToCore.data(), static_cast<int>(g_SerialToCore.size()));
    return is_open ? 1 : 0;
}

// While a program runs on the core: once a second, the sentences to the core's feed port when it is open.
void FeedGpsToCore()
{
    GpsState& gps = g_GpsState;
    if (!g_CoreRunActive || gps.core_feed_port == 0 || !g_CoreApi.qln_com_open || !g_CoreApi.qln_com_write)
        return;
    const int64_t now = platform::ElapsedMilliseconds();
    if (gps.last_core_send_ms != 0 && now - gps.last_core_send_ms < kSendEveryMs)
        return;
    gps.last_core_send_ms = now;
    if (g_CoreApi.qln_com_open(gps.core_feed_port) <= 0)
        return;
    AdvanceGpsPosition();
    const std::string sentences = BuildNmeaSentences(platform::UtcSeconds());
    g_CoreApi.qln_com_write(gps.core_feed_port, sentences.data(), static_cast<int>(sentences.size()));
}

const CoreAnswerer kSerialRx{CoreAsk::SerialRxSend, SendToSerialRx};
const CoreAnswerer kComPort{CoreAsk::ComPortSend, SendToComPort};
const ui::Feature kFeature({.start = [] { ui::OnEveryTurn(FeedGpsToCore); }});

} // namespace
} // namespace host
