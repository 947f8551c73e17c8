// JSON$(document%(), path$), on the network editions: one value picked out of a JSON document in a long string.
// Firmware thread.
#pragma once

namespace fw {

// The parser's memory lies in the heap, which is being set up anew: its blocks are gone already. Also gives the
// parser back its default allocator, should a restart have cut a parse short.
void JsonArenaForget();

} // namespace fw
