// Stands in for the handler of a keyword that has not been written yet. The real handler wins at link time.
#pragma once

#include "firmware/interpreter/errors.h"

#define NOT_BUILT_YET(handler)                                                                                         \
    namespace fw {                                                                                                     \
    [[gnu::weak]] void handler()                                                                                       \
    {                                                                                                                  \
        error("Not built yet");                                                                                        \
    }                                                                                                                  \
    }                                                                                                                  \
    static_assert(true)
