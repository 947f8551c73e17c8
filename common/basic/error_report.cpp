/*
 * Finds the last error in a console's plain output. FindReportedError goes through the rows from
 * the bottom, tests them with ErrorMessageOfRow, and takes the failing line from the row above the
 * match.
 */
#include "common/basic/error_report.h"

#include "common/text/ascii.h"
#include "common/text/split.h"

#include <charconv>
#include <vector>

namespace common {
namespace {

constexpr std::string_view kWord = "Error";

// "[12] PRINT 1/0", or "[LIBRARY] ..." without a number.
void ReadFailingLine(std::string_view row, ReportedError& error)
{
    row = Trim(row);
    const size_t close = row.find(']');
    if (!row.starts_with('[') || close == std::string_view::npos)
        return;
    // Without digits after the bracket, as in "[LIBRARY]", the line keeps its 0.
    std::from_chars(row.data() + 1, row.data() + close, error.line);
    error.line_text = Trim(row.substr(close + 1));
}

} // namespace

// The result is a view into the row, so it is valid only as long as the row's text.
std::optional<std::string_view> ErrorMessageOfRow(std::string_view row)
{
    row = Trim(row);
    if (!row.starts_with(kWord))
        return std::nullopt;
    std::string_view rest = row.substr(kWord.size());
    if (rest.empty())
        return rest;
    // "Error : ", or "Error: " from the preparation; "Errors: 3" is a program's own.
    if (rest.starts_with(' '))
        rest.remove_prefix(1);
    if (!rest.starts_with(':'))
        return std::nullopt;
    return Trim(rest.substr(1));
}

std::optional<ReportedError> FindReportedError(std::string_view output, size_t rows)
{
    const std::vector<std::string> lines = SplitLines(output);
    size_t end = lines.size();
    // Blank rows and a bare prompt at the end do not use up the `rows` limit.
    while (end > 0 && (Trim(lines[end - 1]).empty() || Trim(lines[end - 1]) == ">"))
        --end;
    // With end 5 and rows 2, this tests indices 4 and 3.
    for (size_t index = end; index-- > 0 && end - index <= rows;) {
        const std::optional<std::string_view> message = ErrorMessageOfRow(lines[index]);
        if (!message)
            continue;
        ReportedError error{.message = std::string(*message)};
        if (index > 0)
            ReadFailingLine(lines[index - 1], error);
        return error;
    }
    return std::nullopt;
}

} // namespace common
