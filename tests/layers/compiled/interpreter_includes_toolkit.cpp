// The interpreter may not see the toolkit: compiled against the interpreter's view, this include must not be found.
#include "host/toolkit/window.h"
