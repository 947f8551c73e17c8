// How lwIP meets the firmware's compiler and C library.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif
typedef int sys_prot_t;
uint32_t lwip_firmware_random(void);
void lwip_firmware_assert(const char* message, const char* file, int line);
#ifdef __cplusplus
}
#endif

#define LWIP_RAND() lwip_firmware_random()
// Drops lwIP's diagnostics: x is never evaluated, and the empty loop still acts as one statement
// after an unbraced if.
#define LWIP_PLATFORM_DIAG(x)                                                                                          \
    do {                                                                                                               \
    } while (0)
#define LWIP_PLATFORM_ASSERT(x) lwip_firmware_assert((x), __FILE__, __LINE__)
#define LWIP_NO_STDINT_H 0
// With 0, lwIP defines no struct timeval of its own, which could clash with the C library's.
#define LWIP_TIMEVAL_PRIVATE 0
