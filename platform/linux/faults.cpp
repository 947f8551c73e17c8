/*
 * Turns four processor signals into Fault records and offers them to one handler.
 * InstallFaultHandler saves the handling it replaces, OnSignal asks the handler first, and PassOn
 * gives what it declines to the saved handling. CompleteLoadWithZero is meant for use inside such
 * a handler, since it edits the registers that the system restores on return. The last two
 * functions stand apart and ask the dynamic loader about the module around an address.
 */
#include "platform/faults.h"

#include <array>
#include <csignal>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <ucontext.h>

#include "platform/load_instruction.h"

namespace platform {
namespace {

struct CaughtSignal {
    int number;
    struct sigaction previous;
};

std::array<CaughtSignal, 4> caught_signals = {{{SIGSEGV}, {SIGBUS}, {SIGFPE}, {SIGILL}}};
FaultHandler fault_handler = nullptr;

// In the order in which instructions number them.
constexpr std::array<int, 16> kRegisterSlots = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                                                REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};

greg_t* RegistersOf(void* context)
{
    return static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
}

// Goes by the processor's trap number and error code. For a page fault, error code 0x04 is a read,
// 0x06 a write and 0x14 a fetch; an address that cannot exist raises a different trap, so it is no
// Read either.
Fault::Kind KindOf(int signal, const greg_t* registers)
{
    constexpr greg_t kPageFaultTrap = 14;
    constexpr greg_t kWriteOrFetch = 0x02 | 0x10;
    if (signal == SIGFPE || signal == SIGILL)
        return Fault::Kind::Instruction;
    const bool is_read = registers[REG_TRAPNO] == kPageFaultTrap && !(registers[REG_ERR] & kWriteOrFetch);
    return is_read ? Fault::Kind::Read : Fault::Kind::OtherAccess;
}

void PassOn(const CaughtSignal& caught, siginfo_t* info, void* context)
{
    const struct sigaction& previous = caught.previous;
    // There is no function to call here, so the old disposition is put back first; otherwise the
    // fault would return straight to OnSignal.
    if (previous.sa_handler == SIG_DFL || previous.sa_handler == SIG_IGN) {
        sigaction(caught.number, &previous, nullptr);
        // A real fault recurs by itself on return, which leaves the true place in a core dump.
        if (info->si_code <= 0)
            raise(caught.number);
    } else if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(caught.number, info, context);
    } else {
        previous.sa_handler(caught.number);
    }
}

void OnSignal(int signal, siginfo_t* info, void* context)
{
    const greg_t* registers = RegistersOf(context);
    const Fault fault{KindOf(signal, registers), reinterpret_cast<uintptr_t>(info->si_addr),
                      static_cast<uintptr_t>(registers[REG_RIP]), static_cast<uintptr_t>(registers[REG_RSP]), context};
    // Codes of 0 and below come from kill, raise and the like. The registers then tell nothing
    // about a fault, so the handler is not asked.
    const bool sent_by_a_process = info->si_code <= 0;
    if (!sent_by_a_process && fault_handler(fault))
        return;
    for (const CaughtSignal& caught : caught_signals) {
        if (caught.number == signal)
            PassOn(caught, info, context);
    }
}

} // namespace

void InstallFaultHandler(FaultHandler handler)
{
    // Without this a second install would save OnSignal as its own predecessor, and PassOn would
    // call it without end.
    RemoveFaultHandler();
    fault_handler = handler;

    struct sigaction action {};
    action.sa_sigaction = OnSignal;
    // SA_ONSTACK lets a stack overflow be handled on a thread that has a signal stack. SA_NODEFER
    // keeps the signal unblocked, so that a long jump out of the handler does not leave it masked.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    for (CaughtSignal& caught : caught_signals)
        sigaction(caught.number, &action, &caught.previous);
}

void RemoveFaultHandler()
{
    if (!fault_handler)
        return;
    // OnSignal calls fault_handler without a check, so the signals are given back before the
    // pointer is cleared.
    for (const CaughtSignal& caught : caught_signals)
        sigaction(caught.number, &caught.previous, nullptr);
    fault_handler = nullptr;
}

bool CompleteLoadWithZero(const Fault& fault)
{
    const std::optional<LoadInstruction> load = DecodeLoad(reinterpret_cast<const uint8_t*>(fault.instruction_pointer));
    if (!load)
        return false;
    greg_t* registers = RegistersOf(fault.context);
    // Bits outside the loaded part survive as the mask says; a mask of 0 clears the whole
    // register.
    registers[kRegisterSlots[load->destination]] &= static_cast<greg_t>(load->kept_bits);
    // Steps past the load, which would otherwise run and fault again.
    registers[REG_RIP] += load->length;
    return true;
}

CodeModule FindCodeModule(uintptr_t address)
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(address), &info) || !info.dli_fname)
        return {};
    return {info.dli_fname, reinterpret_cast<uintptr_t>(info.dli_fbase)};
}

uint32_t CodeModuleBuildHash(uintptr_t address)
{
    struct Search {
        uintptr_t address;
        uint32_t hash;
    } search{address, 0};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& search = *static_cast<Search*>(data);
            bool holds = false;
            for (int i = 0; i < info->dlpi_phnum && !holds; ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                const uintptr_t start = info->dlpi_addr + header.p_vaddr;
                // The subtraction is unsigned, so an address below start wraps to a huge value and
                // one comparison checks both ends. With start 0x1000 and size 0x500, address
                // 0x1200 gives 0x200 and is inside.
                holds = header.p_type == PT_LOAD && search.address - start < header.p_memsz;
            }
            if (!holds)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                if (header.p_type != PT_NOTE)
                    continue;
                const auto* p = reinterpret_cast<const uint8_t*>(info->dlpi_addr + header.p_vaddr);
                const uint8_t* const end = p + header.p_memsz;
                while (p + sizeof(ElfW(Nhdr)) <= end) {
                    const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
                    const uint8_t* const name = p + sizeof(ElfW(Nhdr));
                    // Name and descriptor are each padded to four bytes: a size of 5 takes up 8.
                    const uint8_t* const desc = name + ((note->n_namesz + 3) & ~3u);
                    if (note->n_type == NT_GNU_BUILD_ID) {
                        uint32_t hash = 0x811C9DC5;
                        for (uint32_t k = 0; k < note->n_descsz; ++k)
                            hash = (hash ^ desc[k]) * 16777619u;
                        search.hash = hash;
                        return 1;
                    }
                    p = desc + ((note->n_descsz + 3) & ~3u);
                }
            }
            // Ends the walk, since no other module can hold the address; the hash stays 0.
            return 1;
        },
        &search);
    return search.hash;
}

} // namespace platform
