// Runs the cases of one file on every engine that they name and that this build has; see tests/README.md.

#include "common/basic/error_report.h"
#include "common/text/ascii.h"
#include "common/text/split.h"
#include "tests/support/case_file.h"
#include "tests/support/core_driver.h"
#include "tests/support/process.h"

#include <algorithm>
#include <iostream>
#include <regex>

namespace test {
namespace {

constexpr int kNothingToRun = 77; // CTest's code for a skipped test

struct Outcome {
    std::string output;
    std::optional<std::string> error;
};

void Expect(const std::optional<std::string>& difference)
{
    if (difference)
        throw std::runtime_error(*difference);
}

void Judge(const Case& test, const Outcome& outcome)
{
    const std::string wanted(common::Trim(test.error));
    if (outcome.error && (wanted.empty() || outcome.error->find(wanted) == std::string::npos))
        throw std::runtime_error("the run ended with: " + *outcome.error + "\nafter printing:\n" + outcome.output);
    if (!outcome.error && !wanted.empty())
        throw std::runtime_error("no error \"" + wanted + "\"; the run printed:\n" + outcome.output);
    Expect(CompareOutput(test.output, outcome.output, test.ignores_leading_blank_lines));
}

void PutFiles(const Case& test, const std::filesystem::path& drive)
{
    for (const auto& [name, contents] : test.files)
        PutFile(drive / name, contents);
}

// A core reports an error in its last lines: the failing line after its number in brackets, then the message.
Outcome SplitCoreOutput(const std::string& text)
{
    std::vector<std::string> lines = common::SplitLines(common::TrimRight(text));
    if (lines.empty() || !common::ErrorMessageOfRow(lines.back()))
        return {.output = text};
    std::string error = lines.back();
    lines.pop_back();
    if (!lines.empty() && lines.back().starts_with('[')) {
        error = lines.back() + '\n' + error;
        lines.pop_back();
    }
    return {.output = common::Join(lines, "\n"), .error = error};
}

void HoldSession(CoreDriver& core, const std::string& session)
{
    std::string transcript;
    for (const std::string& line : common::SplitLines(session)) {
        if (!line.starts_with("> "))
            continue;
        transcript += line + '\n' + core.Type(line.substr(2));
        if (!transcript.ends_with('\n'))
            transcript += '\n';
    }
    Expect(CompareOutput(session, transcript));
}

// Typed at the prompt before a case's own set-up, as `--setup LINE` asks; the cases then run on this edition only,
// whose options they are.
std::vector<std::string> extra_setup;
constexpr std::string_view kSetupEdition = "rp2350";
struct CaseLeftOut {};
constexpr std::string_view kPsramPin = "/GP19 "; // as tests/CMakeLists.txt gives it, and as errors name it

void RunOnCore(const Case& test, const std::string& edition)
{
    CoreDriver core(edition);
    PutFiles(test, core.DriveA());
    for (const std::string& line : common::SplitLines(test.setup))
        core.Configure({line});
    bool added_psram = false;
    for (const std::string& line : extra_setup) {
        // The case's own choice of the same option stands; an option that the case's pins leave no room for
        // leaves the case out.
        const std::string option = line.substr(0, line.find(' ', line.find(' ') + 1));
        if (test.setup.find(option) != std::string::npos)
            continue;
        try {
            core.Configure({line});
        } catch (const std::exception&) {
            throw CaseLeftOut{};
        }
        added_psram |= option == "OPTION PSRAM";
    }
    if (!test.program.empty()) {
        std::string output = core.Run(test.program, test.input);
        if (added_psram) { // the banner of a restart that the case provokes counts it
            output = std::regex_replace(output, std::regex("Total of [0-9]+ Mbytes PSRAM available\r?\n"), "");
            const Outcome outcome = SplitCoreOutput(output);
            if (outcome.error && outcome.error->find(kPsramPin) != std::string::npos)
                throw CaseLeftOut{}; // the program wants the PSRAM's pin for itself
        }
        Judge(test, SplitCoreOutput(output));
    }
    if (extra_setup.empty()) // a session may list the options, which the extra lines change
        HoldSession(core, test.session);
}

void RunOnHost(const Case& test)
{
    const TemporaryFolder folder;
    PutFile(folder / "test.bas", test.program);
    std::filesystem::create_directory(folder / "A");
    PutFiles(test, folder / "A");

    // The set-up lines go to the command box, as a user of the desktop program would type them.
    std::vector<std::string> command = {DriverPath("run_host"), "--board", test.board, "--drive-a", folder / "A"};
    for (const std::string& line : common::SplitLines(test.setup))
        command.insert(command.end(), {"--setup", line});
    command.push_back(folder / "test.bas");
    Process run(command, {.input = test.input});
    const std::optional<int> code = run.Wait(2 * kPatience);
    std::vector<std::string> lines = common::SplitLines(run.Output());
    if (!code || *code > 1 || lines.empty())
        throw std::runtime_error((code ? "run_host ended with " + std::to_string(*code) : "run_host did not end") +
                                 "\n" + run.Output() + run.Errors());

    const std::string status = lines.back();
    lines.pop_back();
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("[Quillon] Engine: "); });
    Judge(test, {.output = common::Join(lines, "\n"), .error = *code ? std::optional(status) : std::nullopt});
}

// The editions that a case runs on in this build, and "host".
std::vector<std::string> TargetsOf(const Case& test)
{
    if (test.engines.empty() || (test.program.empty() && test.session.empty()))
        throw std::runtime_error("\"" + test.name + "\" names no engine or has nothing to run");
    std::vector<std::string> targets;
    if (std::ranges::count(test.engines, "core")) {
        const bool all = std::ranges::count(test.editions, "all");
        std::ranges::copy_if(all ? BuiltEditions() : test.editions, std::back_inserter(targets), IsEditionBuilt);
    }
    if (std::ranges::count(test.engines, "host") && IsHostBuilt() && !test.program.empty())
        targets.push_back("host");
    return targets;
}

// `--engines "core host"` runs every case on those engines, whatever it names: a way to find the cases that would hold
// on an engine that they leave out.
std::vector<std::string> engines_instead;

int RunFile(const std::filesystem::path& path, std::string_view filter, bool cores_only)
{
    int runs = 0;
    int failures = 0;
    for (Case test : ReadCases(path)) {
        if (test.name.find(filter) == std::string::npos)
            continue;
        if (!engines_instead.empty())
            test.engines = engines_instead;
        for (const std::string& target : TargetsOf(test)) {
            if (cores_only && (target != kSetupEdition || test.program.empty()))
                continue;
            ++runs;
            try {
                target == "host" ? RunOnHost(test) : RunOnCore(test, target);
            } catch (const CaseLeftOut&) {
                --runs;
            } catch (const std::exception& failure) {
                ++failures;
                std::cout << "FAILED " << path.filename().string() << ':' << test.line << ": " << test.name << " ["
                          << target << "]\n"
                          << failure.what() << '\n'
                          << std::endl;
            }
        }
    }
    std::cout << runs - failures << " of " << runs << " runs as expected\n";
    return runs == 0 ? kNothingToRun : failures > 0;
}

} // namespace
} // namespace test

int main(int argc, char** argv)
{
    // --setup LINE, which may repeat, runs only the rp2350 core's cases, each after those lines.
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    while (arguments.size() >= 2 && (arguments[0] == "--setup" || arguments[0] == "--engines")) {
        if (arguments[0] == "--setup")
            test::extra_setup.emplace_back(arguments[1]);
        else
            test::engines_instead = common::SplitWords(arguments[1]);
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (arguments.empty() || arguments.size() > 2) {
        std::cerr << "usage: run_cases [--setup LINE]... [--engines \"core host\"] FILE.cases [TEXT]\n";
        return 2;
    }
    test::UseTestEnvironment();
    try {
        return test::RunFile(arguments[0], arguments.size() == 2 ? arguments[1] : "", !test::extra_setup.empty());
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 2;
    }
}
