// Names for the network statements, through lwIP's resolver.

#include "firmware/network/name_lookup.h"

#include "firmware/network/radio/cyw43.h"
#include "firmware/network/web_connection.h"

#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/system/time/timers.h"

#include "lwip/dns.h"
#include "lwip/ip4_addr.h"

#include <algorithm>

namespace fw {

namespace {

// One pending name lookup for the three statements; an answer for an older request is ignored.
int dns_counter = 0;
int dns_wait = 0;
int dns_result = 0;
ip_addr_t dns_addr;

void DnsFound(const char*, const ip_addr_t* address, void* arg)
{
    if (static_cast<int>(reinterpret_cast<intptr_t>(arg)) != dns_wait)
        return;
    dns_wait = 0;
    if (address) {
        dns_addr = *address;
        dns_result = 1;
    } else {
        dns_result = -1;
    }
}

} // namespace

bool IsDottedAddress(const char* text)
{
    ip4_addr_t address;
    const std::string_view characters(text);
    return std::ranges::count(characters, '.') == 3 && ip4addr_aton(text, &address);
}

ip_addr_t ResolveAddress(const char* name, int timeout_ms, const char* cannot_start, const char* failed)
{
    ip_addr_t address;
    if (IsDottedAddress(name)) {
        ip4addr_aton(name, ip_2_ip4(&address));
        IP_SET_TYPE_VAL(address, IPADDR_TYPE_V4);
        return address;
    }
    if (++dns_counter == 0)
        dns_counter = 1;
    dns_wait = dns_counter;
    dns_result = 0;
    const err_t err =
        dns_gethostbyname(name, &address, DnsFound, reinterpret_cast<void*>(static_cast<intptr_t>(dns_wait)));
    if (err == ERR_OK) {
        dns_wait = 0;
        return address;
    }
    if (err != ERR_INPROGRESS) {
        dns_wait = 0;
        error("$", cannot_start);
    }
    Timer4 = timeout_ms;
    while (dns_wait && Timer4) {
        cyw43_arch_poll();
        CheckAbort();
    }
    dns_wait = 0;
    web_async_check_error();
    if (dns_result == -1)
        error("$", failed);
    if (dns_result == 0)
        error("Failed to convert web address");
    return dns_addr;
}

} // namespace fw
