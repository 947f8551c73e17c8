// The binary element types of files and records (INT64 ... UINT8, SINGLE, DOUBLE), and BIN2STR$ and STR2BIN, which
// turn a number into such bytes and back.
#pragma once

#include "host/interpreter/core/value.h"

namespace host {

// 8, 4, 2 or 1 byte; 0 for a name that is no binary type. The name is in upper case.
int BinaryTypeSize(std::string_view name);

// BIN2STR$(type, value [, BIG]) and STR2BIN(type, string [, BIG])
void FnBin2Str(InterpValue& result);
void FnStr2Bin(InterpValue& result);

} // namespace host
