// The ARRAY statements, which MATH offers under its own name too. Each takes the text behind its keywords.
#pragma once

#include "firmware/interpreter/array_arguments.h"

namespace fw {

void array_set(Text arguments);
void array_add(Text arguments);
void array_insert(Text arguments);
void array_slice(Text arguments);

inline void RequireSameCount(const ArrayShape& a, const ArrayShape& b)
{
    if (a.count != b.count)
        StandardError(Err::ArraySizeMismatch);
}

// Between two integer arrays every bit is kept.
inline void CopyNumber(const NumberArray& from, int from_index, const NumberArray& to, int to_index)
{
    if (from.is_integer)
        to.SetInteger(to_index, from.integers()[from_index]);
    else
        to.Set(to_index, from.floats()[from_index]);
}

} // namespace fw
