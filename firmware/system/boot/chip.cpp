/*
 * Keeps what start-up learns about the chip and combines it with the edition's constants into the
 * device name and the banner.
 */
#include "firmware/system/boot/chip.h"

#include "firmware/editions/edition.h"
#include "firmware/system/console/console.h"

#include <cstdio>

namespace fw {

constinit bool rp2350a = true;
constinit uint32_t PSRAMsize = 0;
constinit char id_out[12] = {};
constinit uint32_t ticks_per_second = 0;

namespace {

const char* ChipName()
{
    if constexpr (!kEdition.is_rp2350)
        return "RP2040";
    return rp2350a ? "RP2350A" : "RP2350B";
}

} // namespace

const char* DeviceName()
{
    if constexpr (!kEdition.is_rp2350)
        return kEdition.device_name;
    // Static, so the returned pointer stays valid after the call; every call writes the same
    // buffer again.
    static constinit char name[32] = {};
    std::snprintf(name, sizeof name, "%s %s", kEdition.device_name, ChipName());
    return name;
}

void PrintBanner()
{
    KXPrintf("\r%s Kestrel %s Edition V%s\r\n", kEdition.device_name, ChipName(), kFirmwareVersion);
}

} // namespace fw
