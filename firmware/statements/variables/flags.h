// The program's 64 flags, which FLAG sets and FLAG(n) and KX.FLAGS read. g_flag is declared with what the services
// ask of the statements, in firmware/system/statement_calls.h.
#pragma once

#include "firmware/system/statement_calls.h"
