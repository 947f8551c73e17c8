// The ports that the tests give their own servers: another test's connections or servers never take one meanwhile.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/loopback.h"

namespace test {
namespace {

// Whether another process, asking for the port, is given it within a moment.
bool AnotherProcessGets(int port)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(ReservePort(port, std::chrono::milliseconds(200)) ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(Loopback, AFreePortIsNoneThatConnectionsAreGivenAndNoOtherProcessIsGivenIt)
{
    int low = 0, high = 0;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    const int port = FreePort();
    EXPECT_GT(port, 1024);
    if (low > 1025 || high < 65535) {
        EXPECT_TRUE(port < low || port > high) << port << " is among the ports of outgoing connections, " << low
                                               << " to " << high;
    }
    EXPECT_NE(FreePort(), port);
    EXPECT_FALSE(AnotherProcessGets(port));
}

} // namespace
} // namespace test
