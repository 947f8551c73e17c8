// Names a structure, one element of an array of structures, a whole array of them, or one member across such an array.
#pragma once

#include "host/interpreter/core/variables/sim_array.h"

namespace host {

struct StructRef {
    int level = 0;
    std::string name;      // dotted for a nested structure
    std::string subscript; // "(3)" for an element, else empty
    std::string type_name;
    bool whole_array = false;
    ArrayShape shape;
    std::string member; // of the form array().member
};

} // namespace host
