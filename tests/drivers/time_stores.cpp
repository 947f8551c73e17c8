// Times the stores of a core's flash, each typed at the prompt as a user would: time_stores [--edition NAME]
//   autosave  AUTOSAVE of a program of 300 lines
//   flash     FLASH SAVE 1, on an erased slot
//   var       VAR SAVE of one variable more
//   option    OPTION TAB, changed
// Each prints "name milliseconds", the fastest of a few turns, from the typed line to the prompt after it.
#include "tests/support/core_driver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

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

    std::printf("autosave %.1f\n", Fastest(nothing, [&](int) { core.Type("AUTOSAVE", program); }));
    std::printf("flash %.1f\n",
                Fastest([&](int) { core.Type("FLASH ERASE 1"); }, [&](int) { core.Type("FLASH SAVE 1"); }));
    std::printf("var %.1f\n",
                Fastest([&](int turn) { core.Type("v" + std::to_string(turn) + " = " + std::to_string(turn)); },
                        [&](int turn) { core.Type("VAR SAVE v" + std::to_string(turn)); }));
    std::printf("option %.1f\n",
                Fastest(nothing, [&](int turn) { core.Type(turn % 2 ? "OPTION TAB 4" : "OPTION TAB 8"); }));
}
