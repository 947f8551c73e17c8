#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test {

sockaddr_in Loopback(int port)
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<uint16_t>(port));
    return at;
}

namespace {

constexpr int kLowestPort = 1025; // the ports below need privileges to serve on
constexpr int kHighestPort = 65535;

// The range from which the system gives the local ports of outgoing connections.
std::pair<int, int> EphemeralPorts()
{
    int low = 32768, high = 60999; // the system's own default
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    return {low, high};
}

std::mutex held_lock;
std::set<int> held;  // by this process
pid_t holder = 0;    // the process that `held` is of: a forked child has its sockets too, but asks for itself

// Holds `port` against every other process that asks, for as long as this one runs: through an abstract socket named
// after it, which one process at a time can bind and which the system lets go when the process ends, however it ends.
bool Hold(int port)
{
    const std::lock_guard guard(held_lock);
    if (holder != getpid()) {
        held.clear();
        holder = getpid();
    }
    if (held.contains(port))
        return true;
    const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    const std::string name = "quillon-tests-port-" + std::to_string(port);
    std::memcpy(at.sun_path + 1, name.data(), name.size()); // a leading zero byte makes the name abstract
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(sock, reinterpret_cast<sockaddr*>(&at), size) != 0) {
        close(sock);
        return false;
    }
    held.insert(port); // the socket stays open until the process ends
    return true;
}

// Whether a socket of the type can be bound to the port on 127.0.0.1, nothing else having it, not even a connection
// waiting out its close.
bool Bindable(int type, int port)
{
    const int sock = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    const sockaddr_in at = Loopback(port);
    const bool free = bind(sock, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
    close(sock);
    return free;
}

// Binds `sock` to a port of the system's choosing on 127.0.0.1 and returns that port.
int BindAnyPort(int sock)
{
    sockaddr_in at = Loopback(0);
    bind(sock, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t size = sizeof at;
    getsockname(sock, reinterpret_cast<sockaddr*>(&at), &size);
    return ntohs(at.sin_port);
}

// The inodes of the sockets that the process has open.
std::set<unsigned long> SocketsOf(pid_t pid)
{
    std::set<unsigned long> sockets;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* fds = opendir(folder.c_str());
    if (!fds)
        return sockets;
    while (const dirent* entry = readdir(fds)) {
        char target[64] = {};
        const std::string link = folder + "/" + entry->d_name;
        if (readlink(link.c_str(), target, sizeof target - 1) > 0) {
            unsigned long inode = 0;
            if (std::sscanf(target, "socket:[%lu]", &inode) == 1)
                sockets.insert(inode);
        }
    }
    closedir(fds);
    return sockets;
}

} // namespace

int FreePort()
{
    const auto [low, high] = EphemeralPorts();
    std::vector<std::pair<int, int>> ranges;
    if (low > kLowestPort)
        ranges.emplace_back(kLowestPort, low - 1);
    if (high < kHighestPort)
        ranges.emplace_back(high + 1, kHighestPort);
    if (ranges.empty()) // a system that gives out every port: a port nothing has is the best there is
        ranges.emplace_back(kLowestPort, kHighestPort);
    int count = 0;
    for (const auto& [first, last] : ranges)
        count += last - first + 1;
    // Each process starts at a place of its own, so that processes asking at once seldom try the same ports.
    std::random_device entropy;
    const int start = static_cast<int>(entropy() % static_cast<unsigned>(count));
    for (int tried = 0; tried < count; ++tried) {
        int index = (start + tried) % count;
        int port = 0;
        for (const auto& [first, last] : ranges) {
            if (index <= last - first) {
                port = first + index;
                break;
            }
            index -= last - first + 1;
        }
        if (!Bindable(SOCK_STREAM, port) || !Bindable(SOCK_DGRAM, port) || !Hold(port))
            continue;
        // Another process may have bound it between the first look and the hold.
        if (Bindable(SOCK_STREAM, port) && Bindable(SOCK_DGRAM, port))
            return port;
    }
    return 0;
}

bool ReservePort(int port, std::chrono::milliseconds limit)
{
    return WaitUntil([port] { return Hold(port); }, limit);
}

bool ListensAt(pid_t pid, int port)
{
    const std::set<unsigned long> sockets = SocketsOf(pid);
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the column names
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
            unsigned long inode = 0;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            const size_t colon = local.rfind(':');
            constexpr const char* kListening = "0A";
            if (colon != std::string::npos && state == kListening &&
                std::stoi(local.substr(colon + 1), nullptr, 16) == port && sockets.contains(inode))
                return true;
        }
    }
    return false;
}

Listener ListenOnLoopback(int backlog)
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    const int port = BindAnyPort(sock);
    listen(sock, backlog);
    return {sock, port};
}

} // namespace test
