// Addresses for the network statements: a dotted IPv4 text as it stands, any other text through lwIP's resolver.
#pragma once

#include "lwip/ip_addr.h"

#include <string_view>

namespace fw {

bool IsDottedAddress(const char* text); // exactly three dots, and an IPv4 address

// Waits for an answer up to the time-out, polling the radio. Raises `cannot_start` when the resolver refuses the
// request, `failed` when it answers that the name is unknown, and "Failed to convert web address" when no answer
// comes in time. An answer for an older request is ignored.
ip_addr_t ResolveAddress(const char* name, int timeout_ms, const char* cannot_start, const char* failed);

} // namespace fw
