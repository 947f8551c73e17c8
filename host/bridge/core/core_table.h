// The exports of the loaded core library. Only the bridge calls them: what a window or a statement needs of the core
// reaches it through the device models, which the bridge fills and reads (see core_link.h).
#pragma once

#include "firmware/sim/core_api.h"
#include "host/devices/models/core_link.h"

namespace host {

// All are null while none is loaded. The lifecycle, console, debugger and basic pin functions are there in any
// library that was accepted; test the others before calling them.
struct CoreApi {
#define QLN_ENTRY_POINT(name) decltype(&::name) name = nullptr;
    QLN_CORE_API_FUNCTIONS(QLN_ENTRY_POINT)
#undef QLN_ENTRY_POINT
};

inline CoreApi g_CoreApi;

} // namespace host
