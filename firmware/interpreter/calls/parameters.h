// The arguments of a call, and the parameters that they become.
#pragma once

#include <span>

#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/calls/routine_layout.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/variables.h"

namespace fw {

class QuickCall;

// Lives on the stack between the evaluation of the arguments, at the caller's level, and the making of the parameters
// at the routine's. It owns no heap memory, so an error in between leaves nothing to free.
class CallArguments {
public:
    // Evaluates the list at `p`, in brackets or not, and moves `p` behind it.
    CallArguments(const RoutineLayout& layout, Text& p);
    // What compiled code has worked out: numbers, and variables passed as they would be from text.
    CallArguments(const RoutineLayout& layout, const CompiledArguments& given);
    // What QuickCall has read of the list at `p` where it is not Ready: the rest read from the text where it has not
    // read them all, and `p` moved behind the list.
    CallArguments(const RoutineLayout& layout, const QuickCall& read, Text& p);

    // Declares every parameter at the current level and gives it its argument: a numeric scalar the short way where
    // it can be, else as BindOne does. With `result`, then a FUNCTION's result where it is a numeric scalar that can be
    // made the short way, which it gives; else null, and the caller declares it.
    VarSlot* Bind(bool result = false) const;
    // The full way, for the parameter at this place.
    void BindOne(int index) const;

    struct Argument {
        Variable variable; // to be passed by reference; absent for a value
        Value value;       // of type 0 when the argument was left out
        std::string_view text;
        uint8_t string[kStringSize]; // a later argument may change the variable that a string came from
    };

private:
    void TakeRead(const QuickCall& read);
    // Reads the arguments from the one at `p` on, which an argument starts where `more`, to the list's end.
    void ReadFrom(Text& p, bool bracketed, bool more, int earlier_temporaries, uint32_t retired);

    const RoutineLayout& layout_;
    int count_ = 0;
    union { // left uninitialised: most calls use only the first few
        Argument arguments_[kMaxParameters];
    };
};

struct ReadyFrame;
struct ReadyLocal;
struct QuickList;
struct QuickArgument;

// A call whose arguments can be read without running code (numbers, numeric scalars that the binding cache knows, such
// a scalar with an operator and a number, and for a string parameter a literal, a string scalar or an element) into
// parameters that the routine's ready frame makes: each local's header and value are worked out before the frame is
// pushed, and the locals then made from them, without the records of CallArguments and the checks that they need. A
// string parameter refers to the variable given, or holds a copy in a block of its own, taken once the frame is pushed,
// the blocks of a call in their order and all of them before any local is made, so that where one cannot be had those
// taken before it are given back and nothing is left without an owner.
class QuickCall {
public:
    // Reads the arguments at `p` as CallArguments would, and moves `p` behind them, for a call whose result, with
    // `result`, is to be made as Bind makes it. False, with `p` left and nothing done that reading them again would not
    // do, where an argument is of another kind, the frame has not been worked out yet or would not take them as they
    // are, or the locals could not all be made from it once the frame is pushed.
    // `found`: the list kept for `p` where the caller has just found it, with its bindings current; null to find it.
    bool Read(const RoutineLayout& layout, Text& p, bool result, QuickList* found = nullptr);
    // The same for what compiled code has worked out, as the CallArguments made from it would take it.
    bool Take(const RoutineLayout& layout, const CompiledArguments& given, bool result);
    // False where what Read has read is for the full way (CallArguments made from it), as an argument that ran code
    // has been read and a value is of the wrong kind, the ready frame did not outlast the code, or an argument behind
    // it cannot be read so, from which on the full way reads the list, `p` left at its start.
    bool Ready() const { return frame_; }
    // Once the frame is pushed, where Ready: as CallArguments::Bind. Read's common way, Take and Bind are inline
    // (quick_call.h), so that a call makes its way in within its own frame, with the registers that it has saved.
    VarSlot* Bind();
    // The same after Take.
    VarSlot* BindTaken();

    static constexpr int kMostLocals = 6;    // as a ready frame holds
    static constexpr int kMostArguments = kMostLocals; // as a list that it takes holds: a SUB's every parameter

    struct Local {
        uint64_t value; // or the address referred to; a string's copy: where its characters are until Bind copies them
        uint32_t head;  // the slot's type (with kTypeExplicit and kTypeReference), size and flags, as HeadOf gives them;
                        // a string's copy from a literal: the count of its characters as its size until Bind copies it
    };

private:
    // Sets the frame (`frame_`) and the layout where the locals can be made from the ready frame; false where not.
    bool Start(const RoutineLayout& layout, bool result);
    bool StartFrom(const RoutineLayout& layout, QuickList& list, bool result); // the frame that the list keeps
    bool Started(const RoutineLayout& layout, const ReadyFrame& frame, bool result, bool short_result);
    void Finish(int given);                                            // the locals of parameters left without
    void FinishUngiven(int given); // Finish's way where a parameter is left without its argument
    template <bool kNames, bool kStrings>
    bool ReadListed(const RoutineLayout& layout, QuickList& list, Text& p, bool result);
    bool ReadNamed(const RoutineLayout& layout, QuickList& list, Text& p, bool result);
    bool ReadStrings(const RoutineLayout& layout, QuickList& list, Text& p, bool result);
    bool ReadEvaluated(const RoutineLayout& layout, Text& p, bool result);
    bool ReadString(const QuickArgument& argument, const ReadyLocal& ready, Text list, int index);
    bool TakeString(const ReadyLocal& ready, int index, const VarSlot& slot, uint8_t* data);
    bool ReadPlacedStrings(const QuickList& list, Text p);
    void TakeStringBlock(); // for the locals in `copies_`
    [[noreturn]] void GiveBackCopies(int index);
    Variable ReferredVariable(int index) const; // of an argument in `referred_`
    // A variable in `referred_` found before any argument ran code: where it was then, for the check of the full way,
    // which holds it as found.
    void HoldFound(int index, bool ran, VarSlot& slot);
    friend class CallArguments;

    const RoutineLayout* layout_;
    const ReadyFrame* frame_; // null where the full way is to make the locals (Ready)
    int total_;
    bool short_result_;
    // Take's where every parameter is given a number, which BindTaken makes the locals of: null where `locals_`
    // holds them.
    const CompiledArguments* numbers_;
    Local locals_[kMostLocals];
    // Where an argument for the evaluator has run code: the values read and where the text of each starts and ends,
    // for the full way where Bind cannot take them (Ready), and the result as Read was given it. A variable passed by
    // reference has its slot for its value, and its bit in `referred_`. `rest_`: where the full way is to read the
    // rest of the list, null where it has all been read.
    Value values_[kMostArguments];
    Text starts_[kMostArguments];
    Text ends_[kMostArguments]; // null where the argument's place says
    int given_;
    int temporaries_;   // g_StrTmpIndex before the first argument was read
    uint32_t retired_;  // g_RetiredStorage then
    Text rest_;
    uint8_t referred_;
    uint8_t copies_;    // the string parameters that take a copy of their arguments
    uint8_t literals_;  // arguments that are literals: their values are their characters in the program, unmeasured
    uint8_t strings_;   // ReadEvaluated: arguments that are strings
    uint8_t before_;    // ReadEvaluated: variables in `referred_` found before any argument ran code, their data in
                        // `locals_` until the list has been read
    uint8_t temporary_; // ReadEvaluated: strings worked out by the evaluator, in temporary blocks
    int held_;          // g_StrTmpIndex once the list has been read
    bool result_;
};

// An argument at `p` that is a lone scalar variable, which an earlier call from the same place found through the
// binding cache while the variables that its level sees have stayed the same: the variable, as FindKnownScalar gives
// it, else absent. KeepKnownArgument notes one that FindKnownScalar has found.
Variable KnownArgument(Text p);
void KeepKnownArgument(Text p, const Variable& variable);

// For an argument that is one variable and nothing more, and that names no FUNCTION: the whole numeric array "name()"
// at `name`, where the binding cache knows it, as FindVariable would find it; else absent.
Variable KnownWholeArray(Text name);

// Makes a FUNCTION's string result, which refers to `shared`, a block of the caller's level, as the full way makes it
// and gives it that block, the short way where it can; else null, with nothing made.
VarSlot* MakeStringResult(const RoutineLayout& layout, uint8_t* shared);

// Makes a parameter or a result variable by the name that the definition gives it, with `bounds` behind it.
Variable DeclareByName(const RoutineLayout& layout, const LocalDeclaration& declaration, int mode,
                       std::string_view bounds);

// Makes a parameter or a result variable. `bounds` is text to put behind the name.
inline Variable DeclareLocal(const RoutineLayout& layout, const LocalDeclaration& declaration, int mode,
                             std::string_view bounds = {})
{
    g_StructArg = declaration.struct_type;
    // The profiler counts the lookup of a result by its name.
    if (declaration.is_scalar && bounds.empty() && !(g_option_profiling && (mode & kAllowSubName))) {
        // Where the definition names it, and with what the layout has read of it.
        const int type = declaration.scalar_type ? declaration.scalar_type : DefaultType;
        if (Variable local =
                MakeLocalScalar(layout.definition + declaration.offset, type | (declaration.type & kTypeExplicit),
                                declaration.has_suffix, mode & kAllowSubName))
            return local;
    }
    return DeclareByName(layout, declaration, mode, bounds);
}

} // namespace fw
