// How a core reports an error on its console, which everything that reads a core's output recognises by these
// routines alone: the failing line, "[12] PRINT 1/0" or "[LIBRARY] ...", and below it "Error : Divide by zero". The
// faults that the preparation of a program finds before it runs read "Error: Invalid identifier", and an error
// without a message is "Error" alone.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// The message of a row that reports an error, empty when it has none; nothing for any other row. The row is plain
// text: no escape sequences, and blanks around it do not count.
std::optional<std::string_view> ErrorMessageOfRow(std::string_view row);

struct ReportedError {
    std::string message;
    int line = 0;          // in the core's program; 0 when the report named none
    std::string line_text; // as the core listed it
};

// The last error among the last `rows` rows of plain output, with the failing line when the row above names one.
std::optional<ReportedError> FindReportedError(std::string_view output,
                                               size_t rows = std::numeric_limits<size_t>::max());

} // namespace common
