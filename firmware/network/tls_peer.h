// What a TLS server's certificate must prove, and why a handshake failed, for the TLS client and MQTT over TLS.
// Everything runs on the firmware thread, inside the radio polls that drive a handshake.
#pragma once

#include "lwip/altcp.h"
#include "lwip/ip_addr.h"

#include <mbedtls/platform_time.h>

#include <cstdint>

namespace fw {

// One connection's check, kept by its owner for as long as the connection's handshake may run.
struct TlsPeerCheck {
    uint32_t address = 0;  // the dotted address asked for, in network order; 0 when the server was named
    uint32_t findings = 0; // what verifying the server's chain found (mbedTLS's BADCERT flags)
    bool certificate_seen = false;
};

// The board's clock in seconds since 1970, by which certificate dates are judged; also stored through `out` when it is
// not null.
mbedtls_time_t corvalis_mbedtls_time(mbedtls_time_t* out);

// Before connecting: a named server gets its name sent and checked against the certificate; a server reached by
// its address sends no name, and while verification is on the certificate must list that address among its IP
// entries. `name` is null or empty for an address.
void TlsExpectPeer(altcp_pcb* connection, const char* name, const ip_addr_t& address, TlsPeerCheck& check);

// In the error callback of a connection whose handshake had not finished: why it failed, in a few words ("untrusted
// certificate", "expired certificate", "wrong name on certificate", "server speaks no TLS", ...), or null when the
// handshake never began (the connect itself failed).
const char* TlsRefusal(altcp_pcb* connection, const TlsPeerCheck& check);

} // namespace fw
