// What the core prints during a run: which of it the Console shows, and whether it ends in an error.
#pragma once

#include "common/basic/error_report.h"

#include <optional>
#include <string>
#include <string_view>

namespace host {

using CoreError = common::ReportedError;

// The firmware's report, "[12] PRINT 1/0" and then "Error : Divide by zero", if it lies among the last `rows` rows of
// the console's text, escape sequences and all.
std::optional<CoreError> FindCoreError(std::string_view output, size_t rows);

// Takes the echo of the command from the front of the output and the prompt from its end.
class RunOutput {
public:
    // The part to show now. A line that may be the closing prompt is held back until more follows.
    std::string Take(std::string_view output);

    // What was held back, for when it has turned out to be the program's own.
    std::string Release();

    bool HasPromptNearEnd() const;
    std::optional<CoreError> FindError() const;

private:
    bool in_echo_ = true;
    std::string held_;
    std::string tail_;
};

} // namespace host
