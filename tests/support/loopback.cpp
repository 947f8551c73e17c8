#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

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

// Binds `sock` to a port of the system's choosing on 127.0.0.1 and returns that port.
int BindAnyPort(int sock)
{
    sockaddr_in at = Loopback(0);
    bind(sock, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t size = sizeof at;
    getsockname(sock, reinterpret_cast<sockaddr*>(&at), &size);
    return ntohs(at.sin_port);
}

} // namespace

int FreePort()
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    const int port = BindAnyPort(sock);
    close(sock);
    return port;
}

Listener ListenOnLoopback(int backlog)
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    const int port = BindAnyPort(sock);
    listen(sock, backlog);
    return {sock, port};
}

} // namespace test
