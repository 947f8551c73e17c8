// Catching processor faults, for code that can recover from its own.
#pragma once

#include <cstdint>

namespace platform {

struct Fault {
    enum class Kind {
        Read,
        OtherAccess, // a write, a jump, or an address that cannot exist
        Instruction, // an illegal one, or an integer division that has no result
    };

    Kind kind;
    uintptr_t address;
    uintptr_t instruction_pointer;
    uintptr_t stack_pointer;
    void* context;
};

// Runs on the faulting thread, on its signal stack if it has one. It returns true to resume, or false to pass the fault
// to whatever handled faults before. No signal is blocked meanwhile, so it may also leave by a long jump.
using FaultHandler = bool (*)(const Fault& fault);

void InstallFaultHandler(FaultHandler handler);
// Puts the previous handling back.
void RemoveFaultHandler();

// When the faulting instruction is a plain integer load, completes it as if it had read zero.
bool CompleteLoadWithZero(const Fault& fault);

struct CodeModule {
    const char* path = "?";
    uintptr_t base = 0;
};
// The program or library that holds the address.
CodeModule FindCodeModule(uintptr_t address);

// The linker's build id of that module, folded to 32 bits; 0 when it has none. Two builds that differ in any object
// differ here, which the build's date and time would not tell.
uint32_t CodeModuleBuildHash(uintptr_t address);

} // namespace platform
