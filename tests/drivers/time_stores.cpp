// Times the stores of a core's flash, each typed at the prompt as a user would: time_stores [--edition NAME]
//   autosave  AUTOSAVE of a program of 300 lines
//   flash     FLASH SAVE 1, on an erased slot
//   var       VAR SAVE of one variable more
//   option    OPTION TAB, changed
//   nothing   REM, for what the typing and the prompt cost
// and VAR SAVE and OPTION TAB again in a running program's loop, as the board's TIMER counts them.
// Each prints "name milliseconds", the fastest of a few turns, from the typed line to the prompt after it.
#include "tests/support/core_driver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTurns = 7;
constexpr int kProgramLines = 300;

std::string ProgramOfLines(int count)
{
    std::string program;
    for (int line = 1; line <= count; ++line)
        program += "x" + std::to_string(line) + " = " + std::to_string(line) + " * 2 : PRINT \"line\"; x" +
                   std::to_string(line) + "\r";
    return program;
}

// Types the text and waits, more finely than CoreDriver::Type, for the prompt that follows what it prints.
void TypeAndWait(test::CoreDriver& core, std::string_view text, std::string_view printed)
{
    core.Read();
    core.Send(text);
    std::string seen;
    for (;;) {
        seen += core.Read();
        if (seen.find(printed) != std::string::npos && seen.ends_with("> "))
            return;
        usleep(20);
    }
}

// The fastest turn, in milliseconds: a busy machine only ever adds time.
double Fastest(const std::function<void(int)>& prepare, const std::function<void(int)>& store)
{
    double best = 1e9;
    for (int turn = 0; turn < kTurns; ++turn) {
        prepare(turn);
        const Clock::time_point start = Clock::now();
        store(turn);
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string edition = argc == 3 && std::string(argv[1]) == "--edition" ? argv[2] : "rp2350";
    test::CoreDriver core(edition);
    const std::string program = ProgramOfLines(kProgramLines) + "\x1A";
    const auto nothing = [](int) {};

    const auto type = [&](const std::string& line) { TypeAndWait(core, line + "\r", line); };
    std::printf("autosave %.2f\n", Fastest(nothing, [&](int) { TypeAndWait(core, "AUTOSAVE\r" + program, "Saved "); }));
    std::printf("flash %.2f\n", Fastest([&](int) { core.Type("FLASH ERASE 1"); }, [&](int) { type("FLASH SAVE 1"); }));
    std::printf("var %.2f\n",
                Fastest([&](int turn) { core.Type("v" + std::to_string(turn) + " = " + std::to_string(turn)); },
                        [&](int turn) { type("VAR SAVE v" + std::to_string(turn)); }));
    std::printf("option %.2f\n", Fastest(nothing, [&](int turn) { type(turn % 2 ? "OPTION TAB 4" : "OPTION TAB 8"); }));
    std::printf("nothing %.2f\n", Fastest(nothing, [&](int) { type("REM"); }));
    // A running program's stores, which no prompt waits for: the milliseconds of one, as the board's TIMER counts.
    std::printf("%s", core.Run("v = 1 : t = TIMER\n"
                               "FOR i = 1 TO 400 : VAR SAVE v : NEXT\n"
                               "PRINT \"var_in_program \"; STR$((TIMER - t) / 400, 0, 4)\n"
                               "t = TIMER\n"
                               "FOR i = 1 TO 200 : OPTION TAB 4 : OPTION TAB 8 : NEXT\n"
                               "PRINT \"option_in_program \"; STR$((TIMER - t) / 400, 0, 4)\n")
                          .c_str());
}
