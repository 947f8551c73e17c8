// KX.INFO about the network.

#include "firmware/network/network.h"
#include "firmware/system/info/info_tables.h"
#include "firmware/system/options/option_record.h"

namespace fw {

namespace {

constexpr Subcommand kRows[] = {
    {"IP ADDRESS", [](Text) { ReturnString(BoardIpAddress()); }},
    {"MAX CONNECTIONS", [](Text) { ReturnInteger(kMaxTcpConnections); }},
    {"TCP PORT", [](Text) { ReturnInteger(Option.TCP_PORT); }},
    {"TCP REQUEST", [](Text number) { ReturnInteger(TcpRequestPending(getint(number, 1, kMaxTcpConnections))); }},
    {"TCPIP STATUS", [](Text) { ReturnInteger(TcpIpStatus()); }},
    {"TELNET", [](Text) { ReturnInteger(TelnetConnected()); }},
    {"TLSHEAP", [](Text) { ReturnInteger(NetworkHeapFigures().used); }},
    {"TLSHEAPERR", [](Text) { ReturnInteger(NetworkHeapFigures().errors); }},
    {"TLSHEAPMAX", [](Text) { ReturnInteger(NetworkHeapFigures().peak); }},
    {"UDP PORT", [](Text) { ReturnInteger(Option.UDP_PORT); }},
    {"WIFI STATUS", [](Text) { ReturnInteger(WifiStatus()); }},
};

} // namespace

constinit const InfoTable kNetworkInfo = kRows;

} // namespace fw
