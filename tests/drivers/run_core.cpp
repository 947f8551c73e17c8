// Runs BASIC on a fresh core from the command line; see tests/README.md.

#include "common/basic/error_report.h"
#include "common/text/split.h"
#include "tests/support/core_terminal.h"
#include "tests/support/loopback.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <iostream>
#include <iterator>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: run_core [--edition NAME] [--large-package] [--flash IMAGE] [--drive-a FOLDER] [--drive-b FOLDER]\n"
    "                [--setup LINE]... [--debugger] [--watch-display] [--patience SECONDS] [--network]\n"
    "                FILE.bas [--input | --raw-input | --request FILE | --peer FILE] | --type LINE... | --pty\n";

// The Wi-Fi that --network offers, and the board's address on it.
constexpr const char* kNetworks = "Home\tsecret\t-40\t1\n";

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
    bool raw_input = false;   // and goes to the console byte for byte, as a transfer's peer sends it
    // The board joins a network, with its port 80 reached from a free PC port, which --request connects to.
    bool network = false;
    std::string request; // sent to port 80 once the program prints "serving"; the answer is printed
    // A server on a free PC port, PEERPORT in the program, that answers whatever each client sends with these bytes,
    // a piece after each thing that the client says; a line "--8<--" ends a piece.
    std::string peer;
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
        else if (words[i] == "--flash")
            request.options.flash = words.at(++i);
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
        else if (words[i] == "--raw-input")
            request.takes_input = request.raw_input = true;
        else if (words[i] == "--network")
            request.network = true;
        else if (words[i] == "--request")
            request.request = words.at(++i);
        else if (words[i] == "--peer")
            request.peer = words.at(++i);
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

// A screen counts as drawn once the firmware has waited this long for a key with every byte relayed. It is longer
// than the 20 ms for which the core still reports a poll for input, so a firmware thread that was held up in the
// middle of a repaint is never taken for one that waits.
constexpr std::chrono::milliseconds kDrawn{50};

// Answers a line "settle SECONDS" once the screen is drawn, or once no byte has passed for that long, whichever
// comes first: the second covers a program that runs on without waiting for a key.
void AnswerSettle(const test::CoreTerminal& terminal, const std::string& request)
{
    const auto quiet = std::chrono::milliseconds(std::lround(std::stod(request.substr(request.find(' ') + 1)) * 1000));
    // Only what happens after the request counts: the key that it follows may not have been relayed yet.
    const auto asked = std::chrono::steady_clock::now();
    const auto since_asked = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    };
    while (std::min(terminal.IdleFor(), since_asked()) < kDrawn && std::min(terminal.QuietFor(), since_asked()) < quiet)
        usleep(1000);
    std::cout << "settled" << std::endl;
}

// Prints the device's name and serves it until the process is told to end or its standard input closes. Each line
// "settle SECONDS" on the standard input is answered by "settled" as AnswerSettle says.
void ServeTerminal(test::CoreDriver& core)
{
    static volatile std::sig_atomic_t ended = false;
    for (const int number : {SIGINT, SIGTERM})
        std::signal(number, [](int) { ended = true; });

    const test::CoreTerminal terminal(core);
    std::cout << terminal.Device().string() << std::endl;
    std::string asked;
    bool asking = true;
    while (!ended) {
        pollfd input{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
        if (!asking || poll(&input, 1, 50) <= 0) {
            usleep(asking ? 0 : 50'000);
            continue;
        }
        char block[256];
        const ssize_t count = read(STDIN_FILENO, block, sizeof block);
        asking = count > 0; // once no one asks, serve on until told to end
        asked.append(block, std::max<ssize_t>(count, 0));
        for (size_t end; (end = asked.find('\n')) != std::string::npos; asked.erase(0, end + 1)) {
            if (asked.starts_with("settle "))
                AnswerSettle(terminal, asked.substr(0, end));
        }
    }
}

// Sends the bytes as one peer and gives what came back before the board closed or went quiet for a second.
std::string Exchange(int port, const std::string& bytes)
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in at = test::Loopback(port);
    std::string answer;
    if (connect(sock, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 &&
        send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        for (pollfd ready{.fd = sock, .events = POLLIN, .revents = 0}; poll(&ready, 1, 1000) > 0;) {
            char block[4096];
            const ssize_t count = recv(sock, block, sizeof block, 0);
            if (count <= 0)
                break;
            answer.append(block, count);
        }
    }
    close(sock);
    return answer;
}

// Answers each client with the same pieces, each once the client has spoken or kept quiet for a moment, until the
// board closes.
class Peer {
public:
    explicit Peer(std::string_view answer)
    {
        constexpr std::string_view kCut = "\n--8<--\n";
        for (size_t cut; (cut = answer.find(kCut)) != answer.npos; answer.remove_prefix(cut + kCut.size()))
            pieces_.emplace_back(answer.substr(0, cut));
        pieces_.emplace_back(answer);
        const test::Listener listener = test::ListenOnLoopback(4);
        listener_ = listener.socket;
        port_ = listener.port;
        thread_ = std::thread([this] { Serve(); });
    }
    ~Peer()
    {
        ended_ = true;
        thread_.join();
        close(listener_);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    int Port() const { return port_; }

private:
    bool Wait(int sock, int milliseconds) const
    {
        pollfd ready{.fd = sock, .events = POLLIN, .revents = 0};
        return !ended_ && poll(&ready, 1, milliseconds) > 0;
    }

    void Serve()
    {
        while (!ended_) {
            if (!Wait(listener_, 100))
                continue;
            const int client = accept(listener_, nullptr, nullptr);
            char block[4096];
            for (const std::string& piece : pieces_) {
                if (Wait(client, 300))
                    (void)recv(client, block, sizeof block, 0);
                (void)send(client, piece.data(), piece.size(), MSG_NOSIGNAL);
            }
            while (Wait(client, 1000) && recv(client, block, sizeof block, 0) > 0) {
            }
            close(client);
        }
    }

    std::vector<std::string> pieces_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> ended_ = false;
    std::thread thread_;
};

// Starts the program, lets it say it is serving, sends it the request and stops it again.
std::string Serve(test::CoreDriver& core, const std::string& program, int port, const std::string& request)
{
    if (std::string answer = core.Store(program); common::FindReportedError(answer))
        return answer;
    core.Send("RUN\r");
    core.WaitFor("serving");
    std::string answer = Exchange(port, request);
    std::cout << "--- answer\n" << answer << "\n--- board\n";
    std::string board = core.Break();
    return board + core.Type("PRINT \"alive\"");
}

// Lets the program start, as a transfer's peer waits for the board to begin, and then sends the bytes while it runs:
// what is left when it ends is not typed at the prompt. Then Ctrl-X follows every half second, as from a user who
// wants the transfer ended, until the program ends or the patience runs out.
std::string SendWhileRunning(test::CoreDriver& core, const std::string& program, std::string_view bytes,
                             std::chrono::seconds patience)
{
    core.Launch(program);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    constexpr size_t kPiece = 64;
    for (; !bytes.empty() && !QLN(qln_at_prompt)(); bytes.remove_prefix(std::min(kPiece, bytes.size())))
        core.Send(bytes.substr(0, kPiece));
    constexpr char kCancel[] = "\x18\x18\x18\x18\x18\x18\x18\x18";
    for (const auto end = std::chrono::steady_clock::now() + patience;
         !QLN(qln_at_prompt)() && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(500)))
        core.Send(kCancel);
    return core.WaitForPrompt();
}

// A line that runs for longer than the patience is broken into, when there is a patience.
std::string TypeOrStop(test::CoreDriver& core, const std::string& line, bool has_patience)
{
    try {
        return core.Type(line);
    } catch (const std::runtime_error&) {
        if (!has_patience)
            throw;
        return core.Break() + "Stopped\n";
    }
}

int Perform(const Request& request)
{
    test::CoreDriver core(request.edition, {.large_package = request.options.large_package,
                                            .start = false,
                                            .library = {},
                                            .flash = request.options.flash});
    core.SetPatience(request.patience.value_or(std::chrono::minutes(2)));
    int port = 0;
    if (request.network) {
        QLN(qln_wifi_networks)(kNetworks);
        port = test::FreePort();
        QLN(qln_net_forward)(1, port, 80, 0);
    }
    core.Start();
    if (request.network)
        core.Configure({"OPTION TCP SERVER PORT 80", R"(OPTION WIFI "Home","secret")"});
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
            std::cout << "> " << line << std::endl << TypeOrStop(core, line, request.patience.has_value());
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
        std::string program = test::GetFile(request.operands[0]);
        std::optional<Peer> peer;
        if (!request.peer.empty()) {
            peer.emplace(test::GetFile(request.peer));
            program = common::ReplaceAll(program, "PEERPORT", std::to_string(peer->Port()));
        }
        if (!request.request.empty())
            output = Serve(core, program, port, test::GetFile(request.request));
        else if (request.raw_input)
            output = SendWhileRunning(core, program, input, request.patience.value_or(std::chrono::minutes(2)));
        else
            output = core.Run(program, input);
    } catch (const std::runtime_error&) {
        if (!request.patience)
            throw;
        output = core.Break() + "Stopped\n";
    }
    std::cout << output;
    return common::FindReportedError(output).has_value();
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
