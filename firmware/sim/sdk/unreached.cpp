/*
 * Both bodies only call panic, which never returns, so docrc8 yields no value.
 */
#include "firmware/sim/sdk/unreached.h"

#include "firmware/sim/sdk/system.h"

namespace fw {

uint8_t docrc8(uint8_t)
{
    panic("unreached function docrc8");
}

void setcrc8(uint8_t)
{
    panic("unreached function setcrc8");
}

} // namespace fw
