// Sockets on 127.0.0.1 for the tests' own peers: nothing a test serves or reaches leaves the machine.
#pragma once

#include <netinet/in.h>

namespace test {

// 127.0.0.1 at `port` (0 lets the system choose).
sockaddr_in Loopback(int port);

// A port that nothing listened on a moment ago.
int FreePort();

// A TCP socket listening on 127.0.0.1 at a port that the system chose.
struct Listener {
    int socket;
    int port;
};
Listener ListenOnLoopback(int backlog);

} // namespace test
