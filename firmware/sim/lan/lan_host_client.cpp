// The host's one-shot client: a request to a port of the PC, made on a thread of its own, and the whole reply.

#include "firmware/sim/lan/lan_state.h"
#include "firmware/sim/core_api.h"

#include <cerrno>
#include <sys/socket.h>

namespace fw::gateway {

namespace {

// Takes no lock: while client_state is 1 the request and the reply belong to this thread. Storing
// 2 or 3 must stay its last step, since that hands the reply to the reader.
void cli_thread()
{
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in to = Address(kLoopback, static_cast<uint16_t>(lan.client_port));
    // The 15 seconds limit each single wait for data, not the whole exchange.
    timeval timeout{15, 0};
    bool ok = sock >= 0 && setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0 &&
              connect(sock, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    for (size_t done = 0; ok && done < lan.client_request.size();) {
        const ssize_t n = send(sock, lan.client_request.data() + done, lan.client_request.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    if (ok) {
        uint8_t piece[4096];
        // The limit is 1 MiB less one piece of 4096, so the reply cannot grow past 1048576 bytes.
        while (lan.client_reply.size() <= 1044480) {
            const ssize_t n = recv(sock, piece, sizeof piece, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            lan.client_reply.insert(lan.client_reply.end(), piece, piece + n);
        }
    }
    CloseSocket(sock);
    lan.client_state = ok ? 2 : 3;
}

} // namespace

void JoinClient()
{
    if (lan.client.joinable())
        lan.client.join();
}

} // namespace fw::gateway

using namespace fw;
using namespace fw::gateway;

int qln_net_client_start(int port, const void* request, int length)
{
    Init();
    if (lan.client_state == 1 || length < 0 || (length > 0 && !request))
        return 0;
    // A finished thread remains joinable until it is joined, and assigning to a joinable
    // std::thread ends the process.
    JoinClient();
    const auto* bytes = static_cast<const uint8_t*>(request);
    lan.client_request.assign(bytes, bytes + length);
    lan.client_reply.clear();
    lan.client_port = port;
    // Set before the thread starts; set afterwards, it could overwrite the 2 or 3 of a thread that
    // finished quickly.
    lan.client_state = 1;
    try {
        lan.client = std::thread(cli_thread);
    } catch (...) {
        lan.client_state = 3;
        return 0;
    }
    return 1;
}

// Gives -1 while the request runs and -2 when there is none or it failed. The reply is copied from
// its start and kept, so it can be read again with a larger buffer.
int qln_net_client_result(void* buffer, int size)
{
    Init();
    const int state = lan.client_state;
    if (state == 1)
        return -1;
    if (state != 2)
        return -2;
    const int count = std::min<int>(static_cast<int>(lan.client_reply.size()), std::max(size, 0));
    if (count > 0)
        std::memcpy(buffer, lan.client_reply.data(), count);
    return count;
}
