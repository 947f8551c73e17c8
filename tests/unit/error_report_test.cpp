/*
 * Pins down which single rows count as an error report, and how the report is then picked out of a
 * longer output together with the program line that failed.
 */
#include "common/basic/error_report.h"

#include <gmock/gmock.h>

namespace {

using common::ErrorMessageOfRow;
using common::FindReportedError;

TEST(ErrorReport, KnowsEveryFormOfTheRowAndNothingElse)
{
    // An empty message is still a report, as for "Error" alone; nullopt means that the row is
    // none.
    const std::pair<const char*, std::optional<std::string_view>> rows[] = {
        {"Error : Divide by zero", "Divide by zero"},
        {"Error: Invalid identifier", "Invalid identifier"}, // from the preparation before a run
        {"Error", ""},
        {"  Error :   Not enough memory  ", "Not enough memory"},
        {"Error :", ""},
        {"Errors: 3", std::nullopt},
        {"Errors found: 0", std::nullopt},
        {"TFTP Error: transfer not completed", std::nullopt},
        {"error : lower case is a program's", std::nullopt},
        {"[12] Print 1/0", std::nullopt},
    };
    for (const auto& [row, message] : rows)
        EXPECT_EQ(ErrorMessageOfRow(row), message) << row;
}

TEST(ErrorReport, FindsTheLastReportWithItsFailingLine)
{
    const auto error = FindReportedError("RUN\r\nError : old\r\n 1\r\n[12] Print 1/0\r\nError : Divide by zero\r\n> ");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "Divide by zero");
    EXPECT_EQ(error->line, 12);
    EXPECT_EQ(error->line_text, "Print 1/0");

    const auto in_library = FindReportedError("[LIBRARY] x = 1 / n\nError: Too many subroutines and functions\n");
    ASSERT_TRUE(in_library);
    EXPECT_EQ(in_library->line, 0);
    EXPECT_EQ(in_library->line_text, "x = 1 / n");

    // The second argument limits how many rows from the end are searched. The report is the fourth
    // from the end, so 3 misses it and 4 finds it.
    EXPECT_FALSE(FindReportedError("Error : long ago\n1\n2\n3\n", 3));
    EXPECT_TRUE(FindReportedError("Error : long ago\n1\n2\n3\n", 4));
    EXPECT_FALSE(FindReportedError("Errors found: 0\n> "));
}

} // namespace
