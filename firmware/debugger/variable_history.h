// The scalar variables as they were some lines ago. A shadow of the variable table is compared with the table before
// each line, and every difference is logged, so that the log can be undone on a copy.
#pragma once

#include "firmware/debugger/exchange.h"
#include "firmware/debugger/stored_value.h"

#include <span>

namespace fw {

struct ScalarRecord {
    uint8_t type = 0; // as in the slot; 0 when the slot holds no scalar number or string
    uint8_t level = 0;
    char slot_name[kSlotNameSize] = {};
    alignas(8) uint8_t bytes[256] = {};
    BoundedText<kSlotNameSize + 1> name;
    BoundedText<kSlotNameSize> scope;

    bool InUse() const { return type != 0; }
    StoredValue Value() const { return {bytes, type & kValueTypeMask}; }
};

struct ScalarView {
    std::span<const ScalarRecord> records; // one for each slot; good until the next view is made
    bool is_partial;                       // the log does not reach that far back, so it shows a later time
};

// On the firmware's thread. `line_index` is the place in the history of the line that is about to run; lines may
// have been left out since the last call.
void FollowVariables(int64_t line_index);

// On the firmware's thread, or while it is at rest.
ScalarView ViewScalars(int lines_back);
void ForgetVariableHistory();

} // namespace fw
