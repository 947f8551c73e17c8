// The program's outgoing TCP or TLS connection, and the TLS client configuration.
#pragma once

#include "firmware/interpreter/text.h"

#include "lwip/altcp_tls.h"
#include "lwip/ip_addr.h"

#include <cstddef>
#include <cstdint>

namespace fw {

bool cmd_tcpclient(Text text); // false when the statement is not one of the client's
bool cmd_tls(Text text);       // WEB TLS CA and WEB TLS NOVERIFY
bool TlsClientOpen();
bool MqttTlsOpen(); // an MQTT connection runs over TLS

// Resolves a name, waiting up to the time-out; raises `failure` when the resolver cannot even start.
void tcp_dns_lookup(const char* name, ip_addr_t& address, int timeout_ms, const char* failure);

// The configuration that every TLS client uses: without a CA nothing is verified; with one, verification is required.
altcp_tls_config* corvalis_tls_get_client_config();
int corvalis_tls_set_ca(const uint8_t* certificate, size_t length); // 0, or -1 with the old configuration kept
void corvalis_tls_clear_ca();
int corvalis_tls_verify_is_required();

} // namespace fw
