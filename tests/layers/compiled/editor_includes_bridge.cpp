// The editor may not see the bridge: compiled against the editor's view, this include must not be found.
#include "host/bridge/engine/core_engine.h"
