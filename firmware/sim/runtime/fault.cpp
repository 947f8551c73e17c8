#include "firmware/sim/runtime/fault.h"

#include <cstdio>
#include <cstring>

#include "firmware/sim/runtime/boot_loop.h"
#include "firmware/sim/runtime/console_rings.h"
#include "firmware/sim/runtime/stacks.h"
#include "firmware/sim/runtime/tick.h"

namespace fw {
namespace {

using platform::Fault;

constexpr uintptr_t kBootRomEnd = 0x8000;

void TellUser(const Fault& fault)
{
    const char* what = fault.kind == Fault::Kind::Instruction ? "invalid instruction" : "invalid memory access";
    char text[160];
    std::snprintf(text, sizeof text, "\r\n[Quillon] Hard fault: %s at &H%08X - restarting\r\n", what,
                  static_cast<uint32_t>(fault.address));
    PutConsoleTextOrDrop(text);
}

// The return address, when the fault lies in a leaf function such as memcpy. After an overflow there is none to read.
[[gnu::no_sanitize_address]] uintptr_t TopOfStack(const Fault& fault)
{
    const bool readable = IsOnFirmwareStack(fault.stack_pointer) || IsOnInterruptStack(fault.stack_pointer);
    return readable ? *reinterpret_cast<const uintptr_t*>(fault.stack_pointer) : 0;
}

void TellDeveloper(const Fault& fault)
{
    const platform::CodeModule module = platform::FindCodeModule(fault.instruction_pointer);
    const platform::CodeModule library = platform::FindCodeModule(reinterpret_cast<uintptr_t>(&veh));
    std::fprintf(stderr, "[Quillon] fault: code %s+0x%X, address 0x%X, [sp] = library+0x%X\n", module.path,
                 static_cast<uint32_t>(fault.instruction_pointer - module.base), static_cast<uint32_t>(fault.address),
                 static_cast<uint32_t>(TopOfStack(fault) - library.base));
}

[[noreturn]] void fault_to_reboot(const Fault& fault)
{
    // The request comes first, so that no more interrupt work runs on whatever the fault left behind.
    host_request_reboot(RebootKind::Fault);
    TellUser(fault);
    TellDeveloper(fault);
    RebootNow(RebootKind::Fault);
}

} // namespace

bool veh(const Fault& fault)
{
    // Only the firmware thread handles its faults on the interrupt stack.
    if (!InInterruptWork())
        return false;
    if (fault.kind == Fault::Kind::Read && fault.address < kBootRomEnd && platform::CompleteLoadWithZero(fault))
        return true;
    fault_to_reboot(fault);
}

} // namespace fw
