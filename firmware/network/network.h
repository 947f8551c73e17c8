// What the rest of the firmware sees of the network editions. The other editions compile the calls away.
#pragma once

#include "firmware/editions/edition.h"
#include "firmware/system/interrupts/interrupts.h"

namespace fw {

// Built only into the network editions: call them through the wrappers below.
void ProcessWebPump(int flag);
void WebHeartbeatStep();
void StartRadioStep();
const char* WifiCountryName(int index);
void StoreWifiOptions(const uint8_t* text);

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
// The network pump: keeps lwIP and every network command alive. Flag 1 also lets telnet output flush.
inline void ProcessWeb(int flag)
{
    if constexpr (kEdition.has_network)
        ProcessWebPump(flag);
}
void TelnetPutCStep(int c, bool flush);
// Every console byte, for the telnet client; -1 flushes.
inline void TelnetPutC(int c, bool flush)
{
    if constexpr (kEdition.has_network)
        TelnetPutCStep(c, flush);
}
inline void WebHeartbeat()
{
    if constexpr (kEdition.has_network)
        WebHeartbeatStep();
}
// The end of start-up: starts the radio and joins the network of the options.
inline void StartRadio()
{
    if constexpr (kEdition.has_network)
        StartRadioStep();
}
inline void RetimeRadio(int /*khz*/) {} // the simulated radio has no clock divider to follow
InterruptRoutine NetworkInterruptRoutine();
inline InterruptRoutine NetworkInterruptDue() // TCP, MQTT, then UDP
{
    if constexpr (kEdition.has_network)
        return NetworkInterruptRoutine();
    return nullptr;
}

#endif

} // namespace fw

// clang-format off
namespace fw { // for firmware/interpreter
inline bool WIFIconnected = false;
inline bool WebScanActive = false;
inline unsigned char messagebuff[256] = {}, addressbuff[256] = {}, topicbuff[256] = {}; // strings of the language
} // namespace fw (for firmware/interpreter)
// clang-format on (interpreter)

// clang-format off
namespace fw { // for firmware/devices/pins
inline bool RadioAnswers() { return false; } // asks the radio to set its GPIO 0 low; its pins are in cyw43_gp
inline void StopRadioDriver() {}
} // namespace fw (for firmware/devices/pins)
// clang-format on (pins)

#include "firmware/interpreter/errors.h"

// clang-format off
namespace fw { // for firmware/system
inline bool optionsuppressstatus = false; // OPTION WEB MESSAGES OFF
// OPTION WIFI: checks, stores and saves
// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
inline void setwifi(const uint8_t* text)
{
    if constexpr (kEdition.has_network)
        StoreWifiOptions(text);
}
inline const char* wifi_country_to_string(int index)
{
    if constexpr (kEdition.has_network)
        return WifiCountryName(index);
    return "";
}
#endif
// The rest is for network/network_info.cpp.
inline constexpr int kMaxTcpConnections = 8;
const char* BoardIpAddress();
inline bool TcpRequestPending(int /*connection, from 1*/) { return false; }
bool TelnetConnected();
int TcpIpStatus();
int WifiStatus(); // the link status, or the last WiFi error while not connected
struct NetworkHeap { int used, peak, errors; };
inline NetworkHeap NetworkHeapFigures() { return {}; }
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/statements
void CloseServerConnections();
// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
inline void CloseTcpServerConnections() // by ClearRuntime; also frees their receive buffers
{
    if constexpr (kEdition.has_network)
        CloseServerConnections();
}
#endif
inline void RestoreTcpServerBuffers() {} // receive buffers are made as requests arrive
// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
inline void cleanserver() // when a program starts
{
    if constexpr (kEdition.has_network)
        CloseServerConnections();
}
#endif
void CloseTcpClient();
void ClearTcpClientRead();
// After every command line, however it ended: no answer may land later in an array that a break or an error left.
// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
inline void ForgetNetworkReads()
{
    if constexpr (kEdition.has_network)
        ClearTcpClientRead();
}
inline void close_tcpclient()
{
    if constexpr (kEdition.has_network)
        CloseTcpClient();
}
#endif
} // namespace fw (for firmware/statements)
// clang-format on (statements)
