// The statement keywords and what each leads to.
#pragma once

#include "host/interpreter/core/statements/statement.h"

namespace host {

// A row has either `run` or `compile`. Both find the scan position just after the keyword.
struct StatementRow {
    std::string_view keyword;
    void (*run)() = nullptr;             // reads its arguments each time
    StatementPtr (*compile)() = nullptr; // reads them once, raising no error, into something that runs fast
    bool is_quick = false;               // `run` takes no time to speak of and raises no interrupt
    bool (*is_offered)() = nullptr;      // when it says no, the word is free for the program
};

// nullptr when the word starts an assignment or a call.
const StatementRow* FindStatement(std::string_view keyword);

} // namespace host
