// Sockets on 127.0.0.1 for the tests' own peers: nothing a test serves or reaches leaves the machine.
#pragma once

#include "tests/support/wait.h"

#include <netinet/in.h>
#include <sys/types.h>

namespace test {

// 127.0.0.1 at `port` (0 lets the system choose).
sockaddr_in Loopback(int port);

// A port for a server that is started after this returns, free for TCP and UDP alike. It lies above 1024 and outside
// the range from which the system gives out the ports of outgoing connections, so that no connection made meanwhile
// takes it, and no other test process that asks is given it while this one runs.
int FreePort();

// Holds a fixed port for this process until it ends, waiting while another test process holds it. False if that
// process held it all the while.
bool ReservePort(int port, std::chrono::milliseconds limit = kPatience);

// Whether the process `pid` has a TCP socket listening at `port`.
bool ListensAt(pid_t pid, int port);

// A TCP socket listening on 127.0.0.1 at a port that the system chose.
struct Listener {
    int socket;
    int port;
};
Listener ListenOnLoopback(int backlog);

} // namespace test
