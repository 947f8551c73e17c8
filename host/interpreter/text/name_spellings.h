// The engines know names only in upper case. These scans of the program's text let the panes show them as written.
#pragma once

#include <string>
#include <string_view>

namespace host {

// When a run starts. The spelling in a DIM, LOCAL or STATIC wins; otherwise the first one does.
void CollectDeclarationSpellings(std::string_view program);

// "myVar(3)" for "MYVAR(3)", and "pos.x" for "POS.X".
std::string ApplyDeclaredNameCase(std::string_view name);

// By the variables that exist, and else by the CONST statements in the editor.
bool IsConstantName(std::string_view name);

} // namespace host
