// Runs BASIC on a fresh core from the command line; see tests/README.md.

#include "common/text/split.h"
#include "tests/support/core_terminal.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <iterator>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: run_core [--edition NAME] [--large-package] [--drive-a FOLDER] [--drive-b FOLDER]\n"
    "                [--setup LINE]... [--debugger] [--watch-display] [--patience SECONDS]\n"
    "                FILE.bas [--input] | --type LINE... | --pty\n";

struct Request {
    std::string edition = "rp2350";
    test::CoreOptions options;
    std::string drive_a;
    std::string drive_b;
    std::vector<std::string> setup;
    bool debugger = false; // the debugger watches the run, as it does in the desktop program, with nothing set
    // A run that lasts longer is broken into with Ctrl-C, which must bring back the prompt.
    std::optional<std::chrono::seconds> patience;
    bool watch_display = false; // frames are fetched as the open Display window does
    enum class Action { RunFile, TypeLines, ServeTerminal } action = Action::RunFile;
    bool takes_input = false; // the standard input answers the program's INPUT statements
    std::vector<std::string> operands;
};

Request ParseArguments(const std::vector<std::string>& words)
{
    Request request;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--edition")
            request.edition = words.at(++i);
        else if (words[i] == "--large-package")
            request.options.large_package = true;
        else if (words[i] == "--drive-a")
            request.drive_a = words.at(++i);
        else if (words[i] == "--drive-b")
            request.drive_b = words.at(++i);
        else if (words[i] == "--setup")
            request.setup.push_back(words.at(++i));
        else if (words[i] == "--debugger")
            request.debugger = true;
        else if (words[i] == "--patience")
            request.patience = std::chrono::seconds(std::stoi(words.at(++i)));
        else if (words[i] == "--watch-display")
            request.watch_display = true;
        else if (words[i] == "--input")
            request.takes_input = true;
        else if (words[i] == "--type")
            request.action = Request::Action::TypeLines;
        else if (words[i] == "--pty")
            request.action = Request::Action::ServeTerminal;
        else
            request.operands.push_back(words[i]);
    }
    if (request.action == Request::Action::RunFile && request.operands.size() != 1)
        throw std::invalid_argument(kUsage);
    return request;
}

// Prints the device's name and serves it until the process is told to end.
void ServeTerminal(test::CoreDriver& core)
{
    static volatile std::sig_atomic_t ended = false;
    for (const int number : {SIGINT, SIGTERM})
        std::signal(number, [](int) { ended = true; });

    const test::CoreTerminal terminal(core);
    std::cout << terminal.Device().string() << std::endl;
    while (!ended)
        usleep(50'000);
}

int Perform(const Request& request)
{
    test::CoreDriver core(request.edition, request.options);
    if (!request.drive_a.empty())
        QLN(qln_set_drive)(0, request.drive_a.c_str());
    if (!request.drive_b.empty())
        QLN(qln_set_drive)(1, request.drive_b.c_str());
    for (const std::string& line : request.setup)
        core.Configure({line});
    if (request.debugger) {
        QLN(qln_dbg_reset)();
        QLN(qln_dbg_break_clear)();
        QLN(qln_dbg_watch_restart)();
    }

    switch (request.action) {
    case Request::Action::ServeTerminal: ServeTerminal(core); return 0;
    case Request::Action::TypeLines:
        for (const std::string& line : request.operands)
            std::cout << "> " << line << std::endl << core.Type(line);
        return 0;
    case Request::Action::RunFile: break;
    }
    std::atomic<bool> watching = request.watch_display;
    std::thread watcher([&watching] {
        std::vector<uint32_t> frame(1280 * 768);
        while (watching) {
            if (QLN(qln_display_info)(nullptr, nullptr, nullptr) == 1)
                QLN(qln_display_frame)(frame.data(), static_cast<int>(frame.size()));
            usleep(33'000);
        }
    });
    const std::string input = request.takes_input ? std::string(std::istreambuf_iterator(std::cin), {}) : "";
    core.SetPatience(request.patience.value_or(std::chrono::minutes(2)));
    struct StopsWatching {
        std::atomic<bool>& watching;
        std::thread& watcher;
        ~StopsWatching()
        {
            watching = false;
            watcher.join();
        }
    } const stops_watching{watching, watcher};
    std::string output;
    try {
        output = core.Run(test::GetFile(request.operands[0]), input);
    } catch (const std::runtime_error&) {
        if (!request.patience)
            throw;
        output = core.Break() + "Stopped\n";
    }
    std::cout << output;
    return output.find("Error : ") != output.npos;
}

} // namespace

int main(int argc, char** argv)
{
    test::UseTestEnvironment();
    try {
        return Perform(ParseArguments({argv + 1, argv + argc}));
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 2;
    }
}
