// Runs statements. To add one, write `void StmtName()` in a file of its own and give it a row in statement_table.cpp.
// The handler finds the scan position just after the keyword.
#pragma once

#include <span>
#include <string_view>

namespace host {

// One statement, as if it stood at the current record. An error is left pending. The scanner is left as it was.
void ExecuteStatement(std::u16string_view text);

// The statement keywords that the host interpreter simulates.
std::span<const std::string_view> HostCommandList();
bool IsHostCommand(std::string_view word);

bool IsPioMnemonic(std::string_view word);

} // namespace host
