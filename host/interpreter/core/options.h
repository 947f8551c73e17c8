// The language options that OPTION sets. Every run starts from the defaults.
#pragma once

#include "host/interpreter/core/value.h"

namespace host {

inline constexpr double kDegreesPerRadian = 57.29577951308232;

struct InterpOptions {
    ValueType default_type = ValueType::Float; // of a name without a suffix
    int base = 0;                              // the lowest index of every array
    bool explicit_declarations = false;
    double angle_factor = 1; // angle units per radian
};

inline InterpOptions g_InterpOptions;

} // namespace host
