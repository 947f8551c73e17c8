// Runs a program on the host interpreter with no display, and prints the console and then the status that ended the
// run. INPUT is answered from the lines of standard input; the run is stopped when they are used up. With --check the
// program is not run but checked, as Check Program does (with --deployment as Check and Deploy does), and each
// problem is printed; any problem fails. With --patience the run is stopped, as by the Stop button, once it has lasted
// that many seconds.
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/drive_folders.h"
#include "host/interpreter/check/checker.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/program/preparation.h"
#include "host/interpreter/core/run/command_box.h"
#include "host/interpreter/core/run/run_control.h"
#include "tests/support/build_info.h"
#include "tests/support/host/headless_host.h"

#include <chrono>
#include <iostream>
#include <optional>
#include <vector>

namespace {

// Exit statuses: 1 when the program's final status begins with "Error" or a check finds problems,
// 2 when the arguments are unusable, a set-up line fails or an exception ends the work.
constexpr int kProgramFailed = 1;
constexpr int kCannotRun = 2;

// An empty file name marks an unusable command line, since main tests nothing else before it goes
// on.
struct Options {
    std::string board{test::kDefaultBoard};
    std::string drive_a;
    std::string file;
    std::vector<std::string> setup;
    bool check = false;
    host::CheckPurpose purpose = host::CheckPurpose::Simulation;
    std::optional<std::chrono::seconds> patience;
};

Options ParseOptions(std::span<char*> arguments)
{
    Options options;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // An option that needs a value but comes last matches no branch and ends in the final
        // else: for "a.bas --board", i is 2 of 3 words, so has_value is false and the empty
        // Options returned drops a.bas too. A second file name ends there as well.
        const bool has_value = i + 1 < arguments.size();
        if (argument == "--board" && has_value)
            options.board = arguments[++i];
        else if (argument == "--drive-a" && has_value)
            options.drive_a = arguments[++i];
        else if (argument == "--setup" && has_value)
            options.setup.emplace_back(arguments[++i]);
        else if (argument == "--patience" && has_value)
            options.patience = std::chrono::seconds(std::stoi(arguments[++i]));
        else if (argument == "--check")
            options.check = true;
        else if (argument == "--deployment")
            options.purpose = host::CheckPurpose::Deployment;
        else if (!argument.starts_with("--") && options.file.empty())
            options.file = argument;
        else
            return {};
    }
    return options;
}

// Gives one line for each INPUT. At the end of the input it first ends the run and then returns no
// answer, so the program does not go on with an invented one.
std::optional<std::string> ReadAnswer()
{
    std::string line;
    if (!std::getline(std::cin, line)) {
        host::EndRunIfActive("Stopped");
        return std::nullopt;
    }
    // getline removes only the line feed, so input with CRLF ends would leave a carriage return in
    // the answer.
    if (line.ends_with('\r'))
        line.pop_back();
    return line;
}

// The checker is passed only the purpose, so the program must already be in the editor and
// rescanned when it is called.
int Check(test::HeadlessHost& headless, const std::string& program, host::CheckPurpose purpose)
{
    headless.editor_text = program;
    host::RescanProgram();
    const int problems = host::CheckWholeProgram(purpose);
    for (const host::CheckProblem& problem : host::g_CheckProblems)
        std::cout << host::FormatLineLabel(problem.source_line) << ":  " << problem.message << '\n';
    std::cout << (problems == 0 ? "No problems found." : std::to_string(problems) + " problem(s) found") << std::endl;
    // The count is not used as the exit status, which keeps only its low eight bits: 256 problems
    // would look like success.
    return problems == 0 ? 0 : kProgramFailed;
}

int Run(const Options& options)
{
    const std::string program = common::WithLineEnds(common::DecodeTextFile(test::GetFile(options.file)), "\n");
    test::HeadlessHost headless(options.board);
    if (!options.drive_a.empty())
        host::UseDriveFolder(host::kDriveA, std::filesystem::absolute(options.drive_a));
    // A check leaves here, so set-up lines and patience have no effect on it, while the drive
    // folder is already in place.
    if (options.check)
        return Check(headless, program, options.purpose);
    for (const std::string& line : options.setup) {
        host::RunConsoleCommand(line);
        for (const std::string& row : headless.console) {
            if (row.starts_with("Error")) {
                std::cerr << "run_host: the set-up line " << line << " failed: " << row << '\n';
                return kCannotRun;
            }
        }
        // Clearing after each line keeps set-up output out of the printed result and lets the next
        // scan see only its own rows.
        headless.console.clear();
    }
    headless.answer_input = ReadAnswer;
    if (options.patience) {
        // The clock starts after the set-up lines, so their time does not count. The handler
        // copies the deadline because this block ends before the run begins.
        const auto deadline = std::chrono::steady_clock::now() + *options.patience;
        headless.on_events = [deadline] {
            if (std::chrono::steady_clock::now() > deadline)
                host::EndRunIfActive("Stopped");
        };
    }
    headless.Run(program);

    for (const std::string& row : headless.console)
        std::cout << row << '\n';
    std::cout << headless.status << std::endl;
    return headless.status.starts_with("Error") ? kProgramFailed : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions({argv, static_cast<size_t>(argc)});
    if (options.file.empty()) {
        std::cerr << "usage: run_host [--board NAME] [--drive-a FOLDER] [--setup LINE]... [--patience SECONDS]\n"
                     "                [--check [--deployment]] FILE.bas\n";
        return kCannotRun;
    }
    try {
        test::UseTestEnvironment();
        return Run(options);
    } catch (const std::exception& failure) {
        std::cerr << "run_host: " << failure.what() << '\n';
        return kCannotRun;
    }
}
