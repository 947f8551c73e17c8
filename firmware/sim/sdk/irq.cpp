/*
 * Keeps a table of interrupt handlers with their enable flags, and holds off interrupt work
 * together with chip time. Handler and flag are set independently and in either order. Numbers
 * outside the table are ignored, or read as null and disabled.
 */
#include "firmware/sim/sdk/irq.h"

#include <array>

#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/tick.h"

namespace fw {
namespace {

struct Line {
    std::atomic<IrqHandler> handler = nullptr;
    std::atomic<bool> enabled = false;
};

constinit std::array<Line, 64> lines;

bool Exists(int irq)
{
    return irq >= 0 && irq < std::ssize(lines);
}

} // namespace

uint32_t save_and_disable_interrupts()
{
    host_irq_disable();
    FreezeChipTime();
    // Not 0, so that restore_interrupts releases this hold.
    return 1;
}

void restore_interrupts(uint32_t status)
{
    if (status == 0)
        return;
    // The holds are released in reverse order, so chip time runs again before interrupt work may
    // start.
    ThawChipTime();
    host_irq_enable();
}

void irq_set_exclusive_handler(int irq, IrqHandler handler)
{
    if (Exists(irq))
        lines[irq].handler = handler;
}

void irq_set_enabled(int irq, bool on)
{
    if (Exists(irq))
        lines[irq].enabled = on;
}

IrqHandler irq_get_exclusive_handler(int irq)
{
    return Exists(irq) ? lines[irq].handler.load() : nullptr;
}
bool irq_is_enabled(int irq)
{
    return Exists(irq) && lines[irq].enabled;
}

} // namespace fw
