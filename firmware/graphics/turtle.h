// The turtle's record, which lives on the heap from the first TURTLE statement of a run.
#pragma once

namespace fw {

// Frees the record and the pixels under its cursor.
void turtle_free();

// After the heap was wiped: forgets them without freeing.
void ForgetTurtle();

} // namespace fw
