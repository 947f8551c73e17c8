// Values of calls of FUNCTIONs, noted for their place so that a statement makes them without the evaluator: one call
// alone, two with a binary operator between them, either with an operator and a number or a numeric scalar behind, or
// one call behind a short run of operands and operators (`n% MOD 10 + ds%(n% \ 10)`, `s% + g%(a%, b%)`). The calls are
// made, the operands read and the operators applied in the evaluator's order, with its operator functions, so that
// the value, its type and its errors are the evaluator's.
#pragma once

#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/kept_expressions.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"

#include <cstdint>

#pragma GCC visibility push(hidden)

namespace fw {

// Two calls stand in a bracket where a number or a scalar follows them, as the operator's precedence then has no say.
struct LoneValue {
    int64_t tail;       // the number's bits
    LoneCall first;
    LoneCall second;
    uint8_t count;      // the calls, 0 for a value of no such form
    uint8_t token;      // the operator between two
    uint8_t first_at;   // where the first starts, from the value's first character
    uint8_t second_at;  // where the second starts, from the same
    uint8_t tail_token; // the operator behind them, 0 for none
    uint8_t tail_type;  // the number's type
    // The operator between the operands in front of the call and the call, 0 for none; the operands' named form is
    // the caller's to keep.
    uint8_t prefix_token;
    bool tail_first;        // the operator behind the call binds more tightly than the one in front of it
    int16_t tail_canon;     // the binding of the scalar behind, -1 for a number
    uint8_t tail_at;        // where that scalar's name stands, from the value's first character
    uint8_t tail_slot_type; // its slot's type when the value was noted, as a reference or not
};

// The value at `start`, its first character, as such a form, where it ends at `stop` (or at the statement's end where
// `stop` is null); else one of no calls. Operands in front of a call are taken only where `prefix` is given, which
// then holds their form.
LoneValue NoteLoneValue(Text start, Text stop, kept_expressions::NamedForm* prefix);

Value ApplyLoneOperator(uint8_t token, Value left, Value right);

// The scalar behind a value's calls, read through its binding where its slot has the type that it was noted with,
// else as the evaluator reads it from the text, which it would do there too.
Value LoneTail(const LoneValue& lone, Text start);

// The value of such a form at `start`, whose operands in front of the call, if any, the caller has read as `prefix`.
// What stands behind it is where it was noted, which needs no check. The form is a copy, as a statement that the
// first call runs may take the entry that holds it.
[[gnu::always_inline]] inline Value LoneValueOf(const LoneValue lone, Text start, Value prefix = {})
{
    Value value = CallAlone(lone.first, start + lone.first_at);
    if (lone.count == 2)
        value = ApplyLoneOperator(lone.token, value, CallAlone(lone.second, start + lone.second_at));
    if (lone.prefix_token && !lone.tail_first)
        value = ApplyLoneOperator(lone.prefix_token, prefix, value);
    if (lone.tail_token) {
        const Value tail = lone.tail_canon < 0 ? Value{.i = lone.tail, .type = lone.tail_type} : LoneTail(lone, start);
        value = ApplyLoneOperator(lone.tail_token, value, tail);
    }
    if (lone.tail_first)
        value = ApplyLoneOperator(lone.prefix_token, prefix, value);
    return value;
}

} // namespace fw

#pragma GCC visibility pop
