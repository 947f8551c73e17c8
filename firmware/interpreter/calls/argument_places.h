// What the text of a call's argument is, worked out once for its place in the program, so that the commonest kinds are
// read without asking of the text again what it holds.
#pragma once

#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"
#include "firmware/interpreter/variables.h"

#pragma GCC visibility push(hidden)

namespace fw {

// Whether an argument ends at `p`.
inline bool EndsArgument(Text p)
{
    return *p == ',' || *p == ')' || AtStatementEnd(p);
}

struct ArgumentPlace {
    enum class Kind : uint8_t {
        kOther,         // anything else, for the evaluator
        kLoneVariable,  // one variable, element or member and nothing more
        kNameAndNumber, // a symbol reference, a binary operator and a number, as in `n% - 1`
        kNumber,        // a number alone
        kLiteral,       // a string literal alone, of at most kMaxStringLength characters and no backslash
        kNameAndName,   // two symbol references and a binary operator between them, as in `n% - k%`
        // Never a place's own: an argument for the evaluator that a call's list reads by the named form kept for it.
        kFormed,
    };
    Kind kind;
    // kNameAndNumber, kNameAndName, kNumber and kLiteral: where the argument and the spaces behind it end; for
    // kLiteral, `reference_end` is where its characters end, behind the opening quote. kNameAndNumber: the operator and
    // the number; kNameAndName: the operator, and where the second reference starts, with its suffix's type.
    // A symbol reference that no bracket or member follows, in kLoneVariable, kNameAndNumber and kNameAndName (the
    // first): where the reference and its suffix end, with `reference_suffix` the suffix's type; else `reference_end`
    // is 0.
    uint8_t end;
    uint8_t token;
    uint8_t reference_end;
    uint8_t reference_suffix;
    uint8_t second;
    uint8_t second_suffix;
    Value number;
};

// The place of the argument that starts at `start`, worked out now where it has not been.
const ArgumentPlace& ArgumentPlaceAt(Text start);

// For a lone variable: the scalar as FindKnownScalar finds it, else absent.
Variable LoneScalar(const ArgumentPlace& place, Text start);

// For a literal: its characters, as the evaluator reads them without OPTION ESCAPE.
inline std::string_view LiteralCharacters(const ArgumentPlace& place, Text start)
{
    return TextView(start + 1, start + place.reference_end);
}

// For a name and a number: the value, as the evaluator would work it out, where the binding cache knows the name for a
// numeric scalar; else of type 0, and the evaluator is to read the text.
Value NameAndNumber(const ArgumentPlace& place, Text start);

} // namespace fw

#pragma GCC visibility pop
