// Which simulated devices the editor's program uses, judged by its words.
#pragma once

#include "host/devices/models/modules.h"

#include <string>
#include <string_view>

namespace host {

// Without its comments. Unless `keep_strings`, what stands between quotes becomes blanks.
std::string StripCommentsForScan(std::string_view program, bool keep_strings);

inline ModuleTicks g_ModuleUsed;

void DetectUsedModules();

} // namespace host
