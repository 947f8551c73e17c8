// The chip may not see the firmware above it: compiled against the chip's view, this include must not be found.
#include "firmware/interpreter/statement_loop.h"
