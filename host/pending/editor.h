#pragma once

#include "host/pending/not_built.h"

// clang-format off
namespace host {

inline void CollectDeclarationSpellings(std::string_view /*program*/) {}
inline int CheckWholeProgram() { return 0; }
inline bool ShowCheckReport(bool /*ask_run*/) { return true; }
// The whole reason, with "uses " in front where that is due; empty when the firmware core can run the program.
inline std::string ScanProgramForEngine(std::string_view /*program*/) { return {}; }

} // namespace host
