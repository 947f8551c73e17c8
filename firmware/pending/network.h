#pragma once

#include "firmware/system/interrupts/interrupts.h"

// clang-format off
namespace fw { // for firmware/system
inline void ProcessWeb(int) {}
inline void TelnetPutC(int, bool /*flush*/) {}
inline void WebHeartbeat() {}
inline void StartRadio() {} // end of start-up: starts the radio, WebConnect, CYW43Report
inline void RetimeRadio(int /*khz*/) {} // after CPU SPEED, with interrupts masked: the radio's PIO clock dividers
inline InterruptRoutine NetworkInterruptDue() { return nullptr; } // TCP, MQTT, then UDP
} // namespace fw (for firmware/system)
// clang-format on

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
inline void setwifi(const uint8_t*) { error("Not built yet"); } // OPTION WIFI: checks, stores and saves
inline const char* wifi_country_to_string(int) { return ""; }
// The rest is for network/network_info.cpp.
inline constexpr int kMaxTcpConnections = 8;
inline const char* BoardIpAddress() { return "0.0.0.0"; }
inline bool TcpRequestPending(int /*connection, from 1*/) { return false; }
inline bool TelnetConnected() { return false; }
inline int TcpIpStatus() { return 0; }
inline int WifiStatus() { return 0; } // the link status, or the last WiFi error while not connected
struct NetworkHeap { int used, peak, errors; };
inline NetworkHeap NetworkHeapFigures() { return {}; }
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/statements
inline void CloseTcpServerConnections() {} // by ClearRuntime; also frees their receive buffers
inline void RestoreTcpServerBuffers() {} // after AUTOSAVE: new receive buffers, when the server exists
inline void cleanserver() {} // when a program starts
inline void close_tcpclient() {} // by do_end
} // namespace fw (for firmware/statements)
// clang-format on (statements)
