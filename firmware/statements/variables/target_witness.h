// The target of an assignment as it stood before the value was worked out. A FUNCTION in the expression may ERASE the
// variable, and its storage may by then belong to another one, so the value is stored only where the target still is.
#pragma once

#include <cstring>

#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/variables.h"

namespace fw {

class TargetWitness {
public:
    explicit TargetWitness(VarSlot& slot) : TargetWitness(slot, slot.Data()) {}

    // `storage` is slot.Data(), which the caller has already.
    TargetWitness(VarSlot& slot, void* storage)
        : slot_(&slot), changes_(Changes()), type_(slot.type), storage_(storage)
    {
        std::memcpy(name_, slot.name, sizeof name_);
    }

    // The slot may have been freed and taken again, even by a variable whose storage lies where the old one's did.
    // Nothing of the kind happens without a change that the binding cache or the storage count notes.
    void RequireStillThere() const
    {
        if (changes_ == Changes()) [[likely]]
            return;
        if (!slot_->InUse() || slot_->type != type_ || slot_->Data() != storage_ ||
            std::memcmp(name_, slot_->name, sizeof name_) != 0) [[unlikely]]
            error("The variable no longer exists");
    }

private:
    static uint32_t Changes() { return SymBindEvent + g_RetiredStorage; }

    VarSlot* slot_;
    uint32_t changes_;
    uint8_t type_;
    void* storage_;
    char name_[kSlotNameSize];
};

} // namespace fw
