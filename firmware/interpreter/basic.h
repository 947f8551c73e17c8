// What the handler of a statement or function usually needs, in one include.
//
//     // BOX x, y, width, height [, thickness]
//     void cmd_box()
//     {
//         const Arguments args(cmdline, 4, 5);
//         DrawBox(args.Int(0), args.Int(1), args.Int(2), args.Int(3), args.Int(4, 0, 100, 1));
//     }
//
//     // LEN(text$)
//     void fun_len()
//     {
//         ReturnInteger(StringView(getstring(ep)).size());
//     }
//
// Variables are in variables.h, whole arrays in array_arguments.h, tokens in keywords.h. Everything in this folder
// belongs to the firmware thread.
#pragma once

#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/function_result.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/keywords/handlers.h"
#include "firmware/interpreter/number_text.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/subcommands.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"
