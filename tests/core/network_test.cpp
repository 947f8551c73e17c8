// The network edition on its simulated LAN: joining the host's networks, and the board's servers reached from the
// PC through port forwards. The peers are started here, on free loopback ports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/core_driver.h"
#include "tests/support/loopback.h"

namespace test {
namespace {

using testing::HasSubstr;
using testing::Not;

template <typename Function>
Function* Export(const char* name)
{
    return reinterpret_cast<Function*>(CoreDriver::Symbol(name));
}

void OfferNetworks(const char* list)
{
    Export<void(const char*)>("qln_wifi_networks")(list);
}

std::string ReadLog()
{
    std::string log;
    char piece[512];
    while (Export<int(char*, int)>("qln_net_log_read")(piece, sizeof piece) > 0)
        log += piece;
    return log;
}

constexpr const char* kTwoNetworks = "Home\tsecret\t-40\t1\nCafe\t\t-70\t11\n";

TEST(Network, JoinsOnlyTheOfferedNetworkWithItsPasswordAndScansThemAll)
{
    REQUIRE_EDITION("webrp2350");
    CoreDriver core("webrp2350", {.start = false});
    OfferNetworks(kTwoNetworks);
    Export<void(int)>("qln_net_log")(1);
    core.Start();

    EXPECT_THAT(core.Type("WEB CONNECT \"Home\",\"wrong\""), HasSubstr("failed to connect."));
    EXPECT_EQ(core.Type("PRINT KX.INFO(WIFI STATUS)"), "-3\n");
    EXPECT_THAT(ReadLog(), HasSubstr("join \"Home\": wrong password"));

    EXPECT_THAT(core.Type("WEB CONNECT \"Home\",\"secret\""), HasSubstr("Connected 192.168.1.42\n"));
    EXPECT_EQ(core.Type("PRINT KX.INFO(IP ADDRESS)"), "192.168.1.42\n");
    EXPECT_EQ(core.Type("PRINT KX.INFO(TCPIP STATUS)"), " 3\n");
    EXPECT_EQ(Export<int()>("qln_net_zedu_ip")(), 0xC0A8012A);
    EXPECT_THAT(ReadLog(), HasSubstr("DHCP: the Zedu is 192.168.1.42"));

    const std::string scan = core.Type("WEB SCAN");
    EXPECT_THAT(scan, HasSubstr("ssid: Home                             rssi:  -40 chan:   1 "
                                "mac: 0a:51:4c:4e:58:00 sec: 5"));
    EXPECT_THAT(scan, HasSubstr("ssid: Cafe                             rssi:  -70 chan:  11 "
                                "mac: 0a:51:4c:4e:58:01 sec: 0"));
}

TEST(Network, ScanIntoAnArrayNeedsRoomForItsLines)
{
    REQUIRE_EDITION("webrp2350");
    CoreDriver core("webrp2350", {.start = false});
    OfferNetworks(kTwoNetworks);
    core.Start();
    EXPECT_THAT(core.Type("DIM INTEGER a%(0): WEB SCAN a%()"), HasSubstr("Array too small"));
    EXPECT_THAT(core.Type("DIM INTEGER b%(12): WEB SCAN b%()"), HasSubstr("Array too small"));
    EXPECT_THAT(core.Type("DIM INTEGER c%(100): WEB SCAN c%(): PRINT LINSTR(c%(), \"Cafe\") > 0"), HasSubstr(" 1\n"));
}

std::string Shell(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char piece[4096];
    size_t n;
    while ((n = fread(piece, 1, sizeof piece, pipe)) > 0)
        out.append(piece, n);
    pclose(pipe);
    return out;
}

// A board joined to its network, with its web server on port 80 reached from a free PC port.
class WebServer : public testing::Test {
protected:
    virtual const char* Edition() const { return "webrp2350"; }

    void SetUp() override
    {
        REQUIRE_EDITION(Edition());
        core_.emplace(Edition(), CoreOptions{.start = false});
        OfferNetworks(kTwoNetworks);
        port_ = FreePort();
        Export<int(int, int, int, int)>("qln_net_forward")(1, port_, 80, 0);
        Export<void(int)>("qln_net_log")(1);
        core_->Start();
        core_->Type("OPTION TCP SERVER PORT 80");
        EXPECT_THAT(core_->Type("OPTION WIFI \"Home\",\"secret\""), HasSubstr("Connected 192.168.1.42"));
    }

    std::string Curl(const std::string& path, const std::string& options = "")
    {
        return Shell("curl -s -m 20 " + options + " http://127.0.0.1:" + std::to_string(port_) + path);
    }

    std::optional<CoreDriver> core_;
    int port_ = 0;
};

TEST_F(WebServer, TheLogNamesTheForwardAndTheBoard)
{
    Curl("/", "-m 2");
    const std::string log = ReadLog();
    EXPECT_THAT(log, HasSubstr("PC port " + std::to_string(port_) + " goes to the Zedu's port 80"));
    EXPECT_THAT(log, HasSubstr("DHCP: the Zedu is 192.168.1.42"));
}

constexpr const char* kServer = R"(count = 0
WEB TCP INTERRUPT serve
PRINT "serving"
DO : LOOP
SUB serve
  LOCAL request%(256), i
  FOR i = 1 TO 8
    WEB TCP READ i, request%()
    IF request%(0) THEN
      count = count + 1
      IF LINSTR(request%(), "/file") THEN
        WEB TRANSMIT FILE i, "blob.bin", "application/octet-stream"
      ELSE
        WEB TRANSMIT PAGE i, "page.html"
      ENDIF
    ENDIF
  NEXT
END SUB
)";

TEST_F(WebServer, AProgramAnswersPagesAndFilesThroughTheForward)
{
    std::ofstream(core_->DriveA() / "page.html") << "<p>Request {count} {{not a field}</p>";
    std::vector<char> blob(200 * 1024);
    std::mt19937 random(7);
    for (char& c : blob)
        c = static_cast<char>(random());
    std::ofstream(core_->DriveA() / "blob.bin", std::ios::binary).write(blob.data(), std::ssize(blob));
    core_->Launch(kServer);
    core_->WaitFor("serving");

    const std::string reply = Curl("/", "-i");
    EXPECT_THAT(reply, HasSubstr("HTTP/1.1 200 OK\r\n"));
    const std::string body = "<p>Request 1 {not a field}</p>\r\n\r\n";
    EXPECT_THAT(reply, HasSubstr("Content-Length:" + std::to_string(body.size()) + "\r\n\r\n" + body));

    const std::string file = Curl("/file");
    EXPECT_EQ(file.size(), blob.size());
    EXPECT_TRUE(file == std::string(blob.data(), blob.size()));

    std::vector<std::future<std::string>> parallel;
    for (int i = 0; i < 8; ++i)
        parallel.push_back(std::async(std::launch::async, [this] { return Curl("/"); }));
    for (auto& reply : parallel)
        EXPECT_THAT(reply.get(), HasSubstr("<p>Request "));

    core_->Break();
    EXPECT_THAT(Curl("/", "-i"), HasSubstr("HTTP/1.0 404"));
}

// A peer process on the PC, ended with the test, and by the system if the test process dies first: a peer left
// behind would keep the test's output open, so that the test seemed to hang.
class Peer {
public:
    explicit Peer(const std::string& command)
    {
        const pid_t test = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != test) // it had gone before the line above
                _exit(127);
            execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
            _exit(127);
        }
    }
    ~Peer()
    {
        kill(-pid_, SIGTERM);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    pid_t Id() const { return pid_; }

    // False once it has ended. It is left for the destructor to collect, so that its number is not given to another.
    bool Running() const
    {
        siginfo_t ended{};
        return waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0;
    }

private:
    pid_t pid_ = -1;
};

// Waits until the peer itself listens at the port, without connecting to it, so that a server that serves one
// connection keeps it for the board. One that ends first, as a server that could not have its port does, fails.
testing::AssertionResult AwaitListener(const Peer& peer, int port)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!peer.Running())
            return testing::AssertionFailure() << "the peer ended before it listened at port " << port;
        if (ListensAt(peer.Id(), port))
            return testing::AssertionSuccess();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return testing::AssertionFailure() << "the peer did not listen at port " << port << " within "
                                       << kPatience.count() << " s";
}

// A Python server on the port: `body` works with its listening socket `s`.
std::string PythonServer(int port, const std::string& body)
{
    return "exec /usr/bin/python3 -c 'import socket\ns=socket.socket()\n"
           "s.setsockopt(socket.SOL_SOCKET,socket.SO_REUSEADDR,1)\ns.bind((\"127.0.0.1\"," +
           std::to_string(port) + "))\ns.listen()\n" + body + "'";
}

class WebClient : public WebServer {};

TEST_F(WebClient, RequestsTakeWhatFitsAndStreamsFillTheirRing)
{
    const int port = FreePort();
    // Answers each piece it reads with 40 bytes.
    const Peer peer(
        PythonServer(port, "while True:\n c,_=s.accept()\n while c.recv(100): c.sendall(b\"0123456789\"*4)\n"));
    ASSERT_TRUE(AwaitListener(peer, port));
    const std::string open = "WEB OPEN TCP CLIENT \"192.168.1.1\", " + std::to_string(port);
    EXPECT_THAT(core_->Type(open), HasSubstr("Connected"));
    EXPECT_EQ(core_->Type("DIM INTEGER small%(3): WEB TCP CLIENT REQUEST \"x\", small%(): "
                          "PRINT small%(0); \" \"; LGETSTR$(small%(), 1, small%(0))"),
              " 24 012345678901234567890123\n");
    EXPECT_THAT(core_->Type("DIM INTEGER one%(0): WEB TCP CLIENT REQUEST \"x\", one%()"), HasSubstr("Array too small"));

    const std::string stream = "WEB OPEN TCP STREAM \"192.168.1.1\", " + std::to_string(port);
    EXPECT_THAT(core_->Type(stream), HasSubstr("Connected"));
    core_->Type("DIM INTEGER ring%(2): r% = 0: w% = 0");
    core_->Type("WEB TCP CLIENT STREAM \"go\", ring%(), r%, w%");
    EXPECT_EQ(core_->Type("PAUSE 500: PRINT w%; r%"), " 8 9\n");
    core_->Type("WEB CLOSE TCP CLIENT");
}

// A test CA, another CA, and server certificates from the first, all made here: for localhost, for another name,
// for the gateway's address 192.168.1.1, for the PC's own loopback address, and one for localhost that has expired.
class TlsPeer : public WebServer, public testing::WithParamInterface<const char*> {
protected:
    const char* Edition() const override { return GetParam(); }

    void SetUp() override
    {
        WebServer::SetUp();
        if (IsSkipped())
            return;
        dir_ = core_->DriveA();
        Shell("cd " + dir_.string() +
              " && for ca in ca other; do openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=$ca "
              "-keyout $ca.key -out $ca.pem 2>/dev/null; done; openssl genrsa -out server.key 2048 2>/dev/null; "
              "make() { openssl req -new -key server.key -subj /CN=$1 -out $1.csr 2>/dev/null && "
              "printf 'subjectAltName=%s' $2 > $1.ext && openssl x509 -req -in $1.csr -CA ca.pem -CAkey ca.key "
              "-CAcreateserial -days $3 -extfile $1.ext -out $1.pem 2>/dev/null; }; "
              "make localhost DNS:localhost 2; make elsewhere DNS:elsewhere 2; make address IP:192.168.1.1 2; "
              "make loopback IP:127.0.0.1 2; make expired DNS:localhost,IP:192.168.1.1 -1");
        SetBoardClock(std::time(nullptr));
    }

    // Certificates are judged by the board's clock, which starts in 2024 until it is set.
    void SetBoardClock(std::time_t when)
    {
        std::tm utc{};
        gmtime_r(&when, &utc);
        char line[80];
        std::strftime(line, sizeof line, "DATE$ = \"%d-%m-%Y\": TIME$ = \"%H:%M:%S\"", &utc);
        core_->Type(line);
    }

    // openssl s_server with one of the certificates, on a free port.
    int Server(const std::string& certificate)
    {
        const int port = FreePort();
        const std::string d = dir_.string();
        servers_.push_back(std::make_unique<Peer>("exec openssl s_server -quiet -www -accept 127.0.0.1:" +
                                                  std::to_string(port) + " -cert " + d + "/" + certificate +
                                                  ".pem -key " + d + "/server.key"));
        EXPECT_TRUE(AwaitListener(*servers_.back(), port)) << certificate;
        return port;
    }

    // Fetches a page over TLS from the server, asked for by name or address: its first line, or the error.
    std::string Fetch(const std::string& server, int port)
    {
        return core_->Type("WEB OPEN TLS CLIENT \"" + server + "\", " + std::to_string(port) +
                           ", 8000: DIM INTEGER page%(2000): WEB TCP CLIENT REQUEST \"GET / HTTP/1.0\" + CHR$(13) + "
                           "CHR$(10) + CHR$(13) + CHR$(10), page%(), 8000: PRINT LEFT$(LGETSTR$(page%(), 1, 20), 15): "
                           "WEB CLOSE TCP CLIENT: ERASE page%");
    }

    std::filesystem::path dir_;
    std::vector<std::unique_ptr<Peer>> servers_;
};

INSTANTIATE_TEST_SUITE_P(, TlsPeer, testing::Values("webrp2350", "web"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

constexpr const char* kPageOverTls = "HTTP/1.0 200 ok";

TEST_P(TlsPeer, ACaLoadedIsObeyedForTheNameAsked)
{
    const int good = Server("localhost");
    const int wrong_name = Server("elsewhere");
    EXPECT_THAT(Fetch("localhost", good), HasSubstr(kPageOverTls));
    EXPECT_THAT(core_->Type("WEB TLS CA \"ca.pem\""), HasSubstr("TLS: CA bundle loaded, peer verification REQUIRED"));
    EXPECT_THAT(Fetch("localhost", good), HasSubstr(kPageOverTls));
    EXPECT_THAT(Fetch("localhost", wrong_name), HasSubstr("TLS client error -15: wrong name on certificate"));
    EXPECT_THAT(core_->Type("WEB TLS CA \"other.pem\""), HasSubstr("REQUIRED"));
    EXPECT_THAT(Fetch("localhost", good), HasSubstr("TLS client error -15: untrusted certificate"));
    EXPECT_THAT(core_->Type("WEB TLS NOVERIFY"), HasSubstr("TLS: peer verification DISABLED"));
    EXPECT_THAT(Fetch("localhost", wrong_name), HasSubstr(kPageOverTls));
}

// A server reached by its address must list that address among its certificate's IP entries while verification is
// on; without a CA anything goes, as the board said when verification was disabled.
TEST_P(TlsPeer, AnAddressIsCheckedAgainstTheCertificatesAddresses)
{
    const int address = Server("address");
    const int named = Server("localhost");
    const int loopback = Server("loopback");
    EXPECT_THAT(Fetch("192.168.1.1", named), HasSubstr(kPageOverTls));
    core_->Type("WEB TLS CA \"ca.pem\"");
    EXPECT_THAT(Fetch("192.168.1.1", address), HasSubstr(kPageOverTls));
    EXPECT_THAT(Fetch("192.168.1.1", named), HasSubstr("TLS client error -15: wrong name on certificate"));
    // The board asked for 192.168.1.1, whatever the gateway makes of it on the PC.
    EXPECT_THAT(Fetch("192.168.1.1", loopback), HasSubstr("TLS client error -15: wrong name on certificate"));
    EXPECT_THAT(Fetch("localhost", address), HasSubstr("TLS client error -15: wrong name on certificate"));
}

// MQTT over TLS, which is port 8883 and so the PC's port 8883, checks the broker's address the same way, and a
// refusal says why, as the TLS client's does.
TEST_P(TlsPeer, MqttOverTlsChecksTheBrokerAndSaysWhyItRefused)
{
    // The test of the other edition waits while this one has the port, and this one for it.
    ASSERT_TRUE(ReservePort(8883, std::chrono::minutes(3))) << "another test held port 8883 all along";
    const int taken = socket(AF_INET, SOCK_STREAM, 0);
    const int reuse = 1; // as the broker binds, past the connections of a broker before it that wait out their close
    setsockopt(taken, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in at = Loopback(8883);
    const bool free = bind(taken, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && listen(taken, 1) == 0;
    close(taken);
    if (!free)
        GTEST_SKIP() << "port 8883 is taken here";
    core_->Type("WEB TLS CA \"ca.pem\"");
    const auto connect = [&](const std::string& certificate, const std::string& then = "") {
        const std::filesystem::path conf = dir_ / (certificate + ".conf");
        std::ofstream(conf) << "user root\nlog_dest none\nlistener 8883 127.0.0.1\nallow_anonymous true\ncertfile "
                            << (dir_ / (certificate + ".pem")).string() << "\nkeyfile " << (dir_ / "server.key").string()
                            << "\n";
        const Peer broker("exec /usr/sbin/mosquitto -c " + conf.string());
        EXPECT_TRUE(AwaitListener(broker, 8883));
        if (!then.empty())
            Shell("mosquitto_pub -p 8883 --cafile " + (dir_ / "ca.pem").string() + " --insecure " + then);
        return core_->Type("WEB MQTT CONNECT \"192.168.1.1\", 8883, \"\", \"\": WEB MQTT SUBSCRIBE \"t/#\": t = TIMER: "
                           "DO WHILE LEN(KX.TOPIC$) = 0 AND TIMER - t < 5000: LOOP: "
                           "PRINT LEN(KX.TOPIC$); LEN(KX.MESSAGE$): WEB MQTT CLOSE");
    };
    // A retained message with a long topic and payload comes through the TLS layer as through TCP.
    EXPECT_THAT(connect("address", "-r -q 1 -t t/" + std::string(300, 't') + " -m " + std::string(300, 'm')),
                HasSubstr("Connected\n 255 255\n"));
    const std::string refused = connect("localhost");
    EXPECT_THAT(refused, HasSubstr("MQTT fail: disconnected, phase p0: wrong name on certificate"));
    EXPECT_THAT(refused, Not(HasSubstr("Connected\n")));
    EXPECT_THAT(connect("expired"), HasSubstr("MQTT fail: disconnected, phase p0: expired certificate"));
    core_->Type("WEB TLS CA \"other.pem\"");
    EXPECT_THAT(connect("address"), HasSubstr("MQTT fail: disconnected, phase p0: untrusted certificate"));
}

// The board's clock, not the PC's, says whether a certificate has expired or is not valid yet.
TEST_P(TlsPeer, CertificateDatesAreJudgedByTheBoardsClock)
{
    const int good = Server("localhost");
    const int expired = Server("expired");
    core_->Type("WEB TLS CA \"ca.pem\"");
    EXPECT_THAT(Fetch("localhost", good), HasSubstr(kPageOverTls));
    core_->Type("DATE$ = \"01-01-2040\"");
    EXPECT_THAT(Fetch("localhost", good), HasSubstr("TLS client error -15: expired certificate"));
    // Three days ago, the one that expired yesterday by the PC's clock (and was issued today) was not valid yet.
    SetBoardClock(std::time(nullptr) - 3 * 24 * 3600);
    EXPECT_THAT(Fetch("localhost", good), HasSubstr("TLS client error -15: certificate not valid yet"));
    EXPECT_THAT(Fetch("localhost", expired), HasSubstr("TLS client error -15: certificate not valid yet"));
}

// Each refusal names its cause, within the board's 63 characters of a message.
TEST_P(TlsPeer, ARefusedHandshakeSaysWhy)
{
    const int expired = Server("expired");
    const int plain = FreePort();
    // Answers whatever comes with an HTTP refusal, then waits for the client to leave.
    const Peer http(PythonServer(plain, "while True:\n c,_=s.accept()\n try:\n  c.settimeout(30)\n  c.recv(4096)\n"
                                        "  c.sendall(b\"HTTP/1.0 400 Bad request\\r\\n\\r\\n\")\n"
                                        "  c.shutdown(socket.SHUT_WR)\n  while c.recv(4096): pass\n"
                                        " except OSError: pass\n c.close()\n"));
    ASSERT_TRUE(AwaitListener(http, plain));
    const int broker_port = FreePort();
    std::ofstream(dir_ / "broker.conf") << "user root\nlog_dest none\nlistener " << broker_port << " 127.0.0.1\n";
    const Peer broker("exec /usr/sbin/mosquitto -c " + (dir_ / "broker.conf").string());
    ASSERT_TRUE(AwaitListener(broker, broker_port));

    core_->Type("WEB TLS CA \"ca.pem\"");
    EXPECT_THAT(Fetch("localhost", expired), HasSubstr("TLS client error -15: expired certificate"));
    EXPECT_THAT(Fetch("192.168.1.1", expired), HasSubstr("TLS client error -15: expired certificate"));
    for (const int port : {plain, broker_port}) {
        const std::string refused = Fetch("192.168.1.1", port);
        EXPECT_THAT(refused, HasSubstr("server speaks no TLS")) << "port " << port;
        EXPECT_THAT(refused, Not(HasSubstr("handshake timeout")));
    }
    // Without verification a certificate is not judged, but a server without TLS is still told apart.
    core_->Type("WEB TLS NOVERIFY");
    EXPECT_THAT(Fetch("localhost", expired), HasSubstr(kPageOverTls));
    EXPECT_THAT(Fetch("192.168.1.1", plain), HasSubstr("server speaks no TLS"));
    EXPECT_EQ(core_->Type("PRINT 1+1"), " 2\n");
}

TEST_F(WebClient, AStaticAddressStillResolvesNamesAndReconnectsKeepOneTftpServer)
{
    EXPECT_THAT(core_->Type("OPTION WIFI \"Home\", \"secret\", \"board\", \"192.168.1.77\", \"255.255.255.0\", "
                            "\"192.168.1.1\""),
                HasSubstr("Connected 192.168.1.77"));
    const int port = FreePort();
    const Peer peer("exec /usr/bin/python3 -c 'import socket\ns=socket.socket()\n"
                    "s.setsockopt(socket.SOL_SOCKET,socket.SO_REUSEADDR,1)\ns.bind((\"127.0.0.1\"," +
                    std::to_string(port) + "))\ns.listen()\nc,_=s.accept()\nc.recv(10)\n'");
    ASSERT_TRUE(AwaitListener(peer, port));
    EXPECT_THAT(core_->Type("WEB OPEN TCP CLIENT \"localhost\", " + std::to_string(port)),
                HasSubstr("tcp address 192.168.1.1"));
    core_->Type("WEB CLOSE TCP CLIENT");
    for (int i = 0; i < 2; ++i)
        EXPECT_THAT(core_->Type("WEB CONNECT \"Home\", \"secret\""), HasSubstr("Connected 192.168.1.77"));
    EXPECT_THAT(core_->Type("OPTION WIFI \"Home\", \"secret\""), HasSubstr("Connected 192.168.1.42"));
}

TEST_F(WebClient, AnAnswerAfterABreakLandsNowhere)
{
    const int port = FreePort();
    // Answers a second after the request, when the program that asked has been broken off.
    const Peer peer("exec /usr/bin/python3 -c 'import socket,time\ns=socket.socket()\n"
                    "s.setsockopt(socket.SOL_SOCKET,socket.SO_REUSEADDR,1)\ns.bind((\"127.0.0.1\"," +
                    std::to_string(port) +
                    "))\ns.listen()\nc,_=s.accept()\nc.recv(10)\ntime.sleep(1)\nc.sendall(b\"z\"*4000)\n"
                    "time.sleep(5)\n'");
    ASSERT_TRUE(AwaitListener(peer, port));
    core_->Type("WEB OPEN TCP CLIENT \"192.168.1.1\", " + std::to_string(port));
    core_->Launch("ask\nSUB ask\n LOCAL answer%(600)\n WEB TCP CLIENT REQUEST \"q\", answer%(), 20000\nEND SUB\n");
    usleep(300000);
    core_->Break();
    EXPECT_THAT(core_->Type("DIM s$(20) LENGTH 200: PAUSE 1500: PRINT LEN(s$(20)); KX.INFO(TCPIP STATUS)"), " 0 3\n");
    // The break ended the program, and with it the connection.
    EXPECT_THAT(core_->Type("DIM INTEGER b%(1000): WEB TCP CLIENT READ b%(), 500"), HasSubstr("No connection"));
}

TEST_F(WebClient, MqttPublishesRetainedAndDeliversWhatFits)
{
    const int port = FreePort();
    const std::string d = core_->DriveA().string();
    Shell("mosquitto_passwd -b -c " + d + "/users board secret 2>&1; chmod 644 " + d + "/users");
    std::ofstream(core_->DriveA() / "broker.conf")
        << "user root\nlog_dest none\nlistener " << port << " 127.0.0.1\nallow_anonymous false\npassword_file " << d << "/users\n";
    const Peer broker("exec /usr/sbin/mosquitto -c " + d + "/broker.conf");
    ASSERT_TRUE(AwaitListener(broker, port));
    const std::string at = "\"192.168.1.1\", " + std::to_string(port);

    EXPECT_THAT(core_->Type("WEB MQTT CONNECT " + at + ", \"board\", \"wrong\""),
                HasSubstr("MQTT fail: not authorized, phase p"));
    EXPECT_THAT(core_->Type("WEB MQTT CONNECT " + at), HasSubstr("Invalid syntax"));
    core_->Launch("got = 0\nWEB MQTT CONNECT " + at + ", \"board\", \"secret\", heard\n"
                  "WEB MQTT SUBSCRIBE \"home/+/temp\"\nWEB MQTT PUBLISH \"board/state\", \"up\"\n"
                  "PRINT \"ready\"\nDO : LOOP\nSUB heard\n IF LEN(KX.TOPIC$) THEN PRINT KX.TOPIC$; LEN(KX.MESSAGE$)\n"
                  "END SUB\n");
    core_->WaitFor("ready");
    // The board prints "ready" once its PUBLISH is sent, which the broker may not have taken yet: a subscriber that
    // comes first is given the message as it arrives, not as retained, and a second one then finds it kept.
    const std::string subscribe = "mosquitto_sub -p " + std::to_string(port) +
                                  " -u board -P secret -q 1 -t board/state -C 1 -W 5 -F '%r %q %p'";
    std::string retained = Shell(subscribe);
    if (retained == "0 1 up\n")
        retained = Shell(subscribe);
    EXPECT_EQ(retained, "1 1 up\n");
    Shell("mosquitto_pub -p " + std::to_string(port) + " -u board -P secret -t home/kitchen/temp -m " +
          std::string(300, 'x'));
    EXPECT_THAT(core_->WaitFor("255"), HasSubstr("home/kitchen/temp 255"));
    core_->Break();
}

TEST_F(WebClient, ABrokerWhoseLengthRunsOnIsLeft)
{
    const int port = FreePort();
    // Answers the CONNECT with a CONNACK whose remaining length never ends.
    const Peer broker(
        PythonServer(port, "c,_=s.accept()\nc.recv(100)\nc.sendall(b\"\\x20\"+b\"\\xff\"*400)\nc.recv(100)\n"));
    ASSERT_TRUE(AwaitListener(broker, port));
    EXPECT_THAT(core_->Type("WEB MQTT CONNECT \"192.168.1.1\", " + std::to_string(port) + ", \"board\", \"secret\""),
                HasSubstr("MQTT fail: disconnected"));
    EXPECT_EQ(core_->Type("PRINT 1+1"), " 2\n");
}

int ConnectTo(int port)
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at = Loopback(port);
    connect(sock, reinterpret_cast<sockaddr*>(&at), sizeof at);
    timeval timeout{0, 200000};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return sock;
}

// Reads until the text arrives or five seconds pass.
std::string ReadUntil(int sock, std::string_view text)
{
    std::string got;
    for (int i = 0; i < 25 && got.find(text) == std::string::npos; ++i) {
        char piece[2048];
        const ssize_t n = recv(sock, piece, sizeof piece, 0);
        if (n > 0)
            got.append(piece, static_cast<size_t>(n));
    }
    return got;
}

TEST_F(WebServer, TftpMovesFilesWhileAProgramRunsAndTelnetIsAConsole)
{
    const int tftp_port = FreePort();
    const int telnet_port = FreePort();
    Export<int(int, int, int, int)>("qln_net_forward")(0, tftp_port, 69, 0);
    Export<int(int, int, int, int)>("qln_net_forward")(1, telnet_port, 23, 0);
    EXPECT_THAT(core_->Type("OPTION TELNET CONSOLE ON"), HasSubstr("Connected 192.168.1.42"));

    const std::filesystem::path work = core_->DriveA() / "pc";
    std::filesystem::create_directory(work);
    std::vector<char> blob(100 * 1024);
    std::mt19937 random(11);
    for (char& c : blob)
        c = static_cast<char>(random());
    std::ofstream(work / "sent.bin", std::ios::binary).write(blob.data(), std::ssize(blob));
    const std::string name(40, 'n');
    core_->Launch("ON ERROR SKIP 1\nERROR \"kept\"\nPRINT \"running\"\nDO : LOOP\n");
    core_->WaitFor("running");
    const std::string tftp = "cd " + work.string() + " && tftp -m binary 127.0.0.1 " + std::to_string(tftp_port);
    // The client would read a drive letter as a host name: a plain name goes to the current drive.
    Shell(tftp + " -c put sent.bin " + name + " 2>&1");
    Shell(tftp + " -c get " + name + " back.bin 2>&1");
    EXPECT_EQ(std::filesystem::file_size(core_->DriveA() / name), blob.size());
    EXPECT_TRUE(Shell("cmp " + (work / "sent.bin").string() + " " + (work / "back.bin").string() + " && echo same") ==
                "same\n");
    EXPECT_THAT(Shell(tftp + " -c get missing.bin 2>&1"), HasSubstr("Error"));

    const int first = ConnectTo(telnet_port);
    EXPECT_THAT(ReadUntil(first, "\xFF\xFE\x22"), HasSubstr("\xFF\xFB\x03"));
    send(first, "\x03", 1, MSG_NOSIGNAL);
    core_->WaitForPrompt();
    EXPECT_EQ(core_->Type("PRINT KX.ERRMSG$"), "kept\n");
    // A second client takes the console over from the first.
    const int second = ConnectTo(telnet_port);
    ReadUntil(second, "\xFF\xFE\x22");
    send(second, "PRINT 6*7\r\n", 11, MSG_NOSIGNAL);
    EXPECT_THAT(ReadUntil(second, " 42"), HasSubstr(" 42\r\0"));
    char ignored[256];
    ssize_t n = 1;
    for (int i = 0; i < 20 && n > 0; ++i)
        n = recv(first, ignored, sizeof ignored, 0);
    EXPECT_EQ(n, 0) << "the first client is closed";
    close(first);
    close(second);
}

TEST_F(WebServer, RebootsAndAThousandRequestsLeaveTheBoardServingWithItsHeap)
{
    std::ofstream(core_->DriveA() / "page.html") << "<p>{count}</p>";
    for (int i = 0; i < 10; ++i)
        EXPECT_THAT(core_->Type("CPU RESTART"), HasSubstr("Connected 192.168.1.42"));
    core_->Launch(kServer);
    core_->WaitFor("serving");
    EXPECT_THAT(Curl("/"), HasSubstr("<p>1</p>"));
    core_->Break();
    const std::string before = core_->Type("PRINT KX.INFO(HEAP)");
    core_->Launch(kServer);
    core_->WaitFor("serving");
    int answered = 0;
    for (int i = 0; i < 1000; ++i)
        answered += Curl("/").find("</p>") != std::string::npos;
    EXPECT_EQ(answered, 1000);
    core_->Break();
    EXPECT_EQ(core_->Type("PRINT KX.INFO(HEAP)"), before);
}

TEST_F(WebServer, TcpSendRefusesACountBeyondItsArray)
{
    core_->Launch("WEB TCP INTERRUPT serve\nPRINT \"serving\"\nDO : LOOP\nSUB serve\n LOCAL a%(1)\n a%(0) = 9\n"
                  " WEB TCP SEND 1, a%()\nEND SUB\n");
    core_->WaitFor("serving");
    Curl("/", "-m 2");
    EXPECT_THAT(core_->WaitForPrompt(), HasSubstr("Number out of bounds"));
}

TEST_F(WebServer, StoppingTheCoreFreesItsForwardedPorts)
{
    core_.reset();
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at = Loopback(port_);
    EXPECT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&at), sizeof at), 0) << "port " << port_ << " is still taken";
    close(sock);
}

// A UDP peer on the PC that answers through the board's UDP server forward.
int UdpSocket(int port = 0)
{
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at = Loopback(port);
    bind(sock, reinterpret_cast<sockaddr*>(&at), sizeof at);
    timeval timeout{3, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return sock;
}

int PortOf(int sock)
{
    sockaddr_in at{};
    socklen_t size = sizeof at;
    getsockname(sock, reinterpret_cast<sockaddr*>(&at), &size);
    return ntohs(at.sin_port);
}

void SendTo(int sock, int port, std::string_view data)
{
    sockaddr_in at = Loopback(port);
    sendto(sock, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&at), sizeof at);
}

std::string Receive(int sock)
{
    char piece[2048];
    const ssize_t n = recv(sock, piece, sizeof piece, 0);
    return n > 0 ? std::string(piece, static_cast<size_t>(n)) : std::string();
}

// The PC's port 123, which is the time server 192.168.1.1 to the board. A test at a time has it: this waits for it.
int TimeServerSocket()
{
    int sock = -1;
    WaitUntil([&] {
        sock = UdpSocket(123);
        if (PortOf(sock) == 123)
            return true;
        close(sock);
        return false;
    });
    return sock;
}

// An NTP answer in server mode with both times at these seconds, to the request that came from `from`.
void AnswerTime(int sock, uint32_t seconds)
{
    char request[48];
    sockaddr_in from{};
    socklen_t size = sizeof from;
    if (recvfrom(sock, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &size) < 0)
        return;
    uint8_t reply[48] = {0x24, 2};
    for (int at : {32, 40}) {
        reply[at] = static_cast<uint8_t>(seconds >> 24);
        reply[at + 1] = static_cast<uint8_t>(seconds >> 16);
        reply[at + 2] = static_cast<uint8_t>(seconds >> 8);
        reply[at + 3] = static_cast<uint8_t>(seconds);
    }
    sendto(sock, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), size);
}

TEST_F(WebServer, UdpRepliesGoToThePortTheBoardAddressesAndNtpChecksItsAnswer)
{
    const int forward = FreePort();
    Export<int(int, int, int, int)>("qln_net_forward")(0, forward, 5000, 0);
    EXPECT_THAT(core_->Type("OPTION UDP SERVER PORT 5000"), HasSubstr("Starting UDP server"));
    const int first = UdpSocket();
    const int stray = UdpSocket();
    core_->Launch("WEB UDP INTERRUPT heard\nPRINT \"listening\"\nDO : LOOP\nSUB heard\n PRINT KX.ADDRESS$; LEN(KX.MESSAGE$)\n"
                  " IF KX.MESSAGE$ = \"hello\" THEN WEB UDP SEND \"192.168.1.1\", " +
                  std::to_string(PortOf(first)) + ", \"to you\"\nEND SUB\n");
    core_->WaitFor("listening");
    SendTo(first, forward, std::string(300, 'x'));
    EXPECT_THAT(core_->WaitFor(" 255"), HasSubstr("192.168.1.1 255"));
    SendTo(first, forward, "hello");
    core_->WaitFor(" 5");
    SendTo(stray, forward, "stray");
    EXPECT_EQ(Receive(first), "to you");
    core_->Break();

    // A time server of our own on 192.168.1.1 port 123, which is this PC's port 123: first with no transmit time,
    // then with one.
    Export<int(int, int, int, int)>("qln_net_forward")(0, forward, 0, 0);
    const int ntp123 = TimeServerSocket();
    ASSERT_EQ(PortOf(ntp123), 123) << "port 123 stays taken";
    std::thread zero([&] {
        AnswerTime(ntp123, 0);
        AnswerTime(ntp123, 3976214400u); // 1 January 2026
    });
    EXPECT_THAT(core_->Type("WEB NTP 0, \"192.168.1.1\""), HasSubstr("invalid ntp response"));
    EXPECT_THAT(core_->Type("WEB NTP 0, \"192.168.1.1\""), HasSubstr("got ntp response: 01/01/2026 00:00:0"));
    zero.join();
    close(ntp123);
    close(first);
    close(stray);
}

// The same server on each network edition.
class EachNetworkEdition : public WebServer, public testing::WithParamInterface<const char*> {
protected:
    const char* Edition() const override { return GetParam(); }

    // kServer, or a program made from it, with a page of fixed text and a 200 KB file.
    void Serve(std::string_view program = kServer)
    {
        std::ofstream(core_->DriveA() / "page.html") << "<p>page</p>";
        std::vector<char> blob(200 * 1024, 'A');
        std::ofstream(core_->DriveA() / "blob.bin", std::ios::binary).write(blob.data(), std::ssize(blob));
        core_->Launch(program);
        core_->WaitFor("serving");
    }

    static constexpr std::string_view kPage = "HTTP/1.1 200 OK\r\nServer:Vtk\r\nConnection:close\r\n"
                                              "Content-type:text/html\r\nContent-Length:15\r\n\r\n<p>page</p>\r\n\r\n";
};

INSTANTIATE_TEST_SUITE_P(, EachNetworkEdition, testing::Values("webrp2350", "web"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

void SendText(int sock, std::string_view text)
{
    send(sock, text.data(), text.size(), MSG_NOSIGNAL);
}

// Reads until the peer closes, or until `enough` bytes came when that is not 0.
std::string ReadFrom(int sock, size_t enough = 0)
{
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while ((enough == 0 || got.size() < enough) && std::chrono::steady_clock::now() < deadline) {
        char piece[8192];
        const ssize_t n = recv(sock, piece, sizeof piece, 0);
        if (n > 0)
            got.append(piece, static_cast<size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            break;
    }
    return got;
}

// Leaves a connection, with a reset when asked.
void Leave(int sock, bool reset)
{
    if (reset) {
        const linger at_once{1, 0};
        setsockopt(sock, SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);
    }
    close(sock);
}

// A request on a connection of its own, and the whole reply.
std::string Ask(int port, std::string_view request)
{
    const int sock = ConnectTo(port);
    SendText(sock, request);
    std::string reply = ReadFrom(sock);
    close(sock);
    return reply;
}

// A client that leaves in the middle of a file, by a close or by a reset, and another that comes at once and may be
// given the slot that the first has left: the second gets its own page and nothing of the file.
TEST_P(EachNetworkEdition, AClientTakingOverASlotGetsOnlyItsOwnReply)
{
    Serve();
    for (int round = 0; round < 30; ++round) {
        const int leaving = ConnectTo(port_);
        SendText(leaving, "GET /file HTTP/1.0\r\n\r\n");
        ASSERT_GE(ReadFrom(leaving, 20000).size(), 20000u) << "round " << round;
        Leave(leaving, round % 2);
        const std::string reply = Ask(port_, "GET /page HTTP/1.0\r\n\r\n");
        ASSERT_TRUE(reply == kPage) << "round " << round << (round % 2 ? ", after a reset" : ", after a close")
                                    << ": " << reply.size() << " bytes, beginning " << reply.substr(0, 40);
    }
    EXPECT_EQ(Curl("/", "-i"), kPage);
}

// A client that leaves after the program has read its request, while the program is still working on the answer:
// the answer goes nowhere, even when the next client has taken the slot, and the next client gets its own.
TEST_P(EachNetworkEdition, AnAnswerForAClientThatLeftGoesNowhere)
{
    // The server works a second on each file before it sends it.
    std::string program = kServer;
    const std::string_view file = "        WEB TRANSMIT FILE";
    program.insert(program.find(file), "        PRINT \"working on\"; i\n        PAUSE 1000\n");
    Serve(program);
    for (int round = 0; round < 3; ++round) {
        const int leaving = ConnectTo(port_);
        SendText(leaving, "GET /file HTTP/1.0\r\n\r\n");
        core_->WaitFor("working on");
        Leave(leaving, true);
        const std::string reply = Ask(port_, "GET /page HTTP/1.0\r\n\r\n");
        ASSERT_TRUE(reply == kPage) << "round " << round << ": " << reply.size() << " bytes, beginning "
                                    << reply.substr(0, 40);
    }
}

// nc -N and socat send the request and then end their side of the connection, waiting for the answer.
TEST_P(EachNetworkEdition, ARequestFollowedByAHalfCloseIsAnswered)
{
    Serve();
    const std::string request = "printf 'GET / HTTP/1.0\\r\\n\\r\\n' | ";
    const std::string port = std::to_string(port_);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Shell(request + "nc -N -w 30 127.0.0.1 " + port), kPage) << "nc, try " << i;
        EXPECT_EQ(Shell(request + "socat -t 30 - TCP:127.0.0.1:" + port), kPage) << "socat, try " << i;
    }
    // A client that ends its side without asking anything leaves no slot behind.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Shell("nc -N -w 30 127.0.0.1 " + port + " < /dev/null"), "");
    EXPECT_EQ(Curl("/", "-i"), kPage);
}

// A long string of every length up to its array's 3200 bytes goes out whole, in order, and so does an array larger
// than the free heap, which the bytes leave straight from.
TEST_P(EachNetworkEdition, ClientWritesOfAnyLengthArriveWhole)
{
    const int port = FreePort();
    const std::filesystem::path sink = core_->DriveA() / "sink.bin";
    const Peer peer("exec socat -u TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork OPEN:" +
                    sink.string() + ",creat,append");
    ASSERT_TRUE(AwaitListener(peer, port));
    const auto pattern = [](int64_t elements) {
        std::string bytes;
        for (int64_t i = 1; i <= elements; ++i) {
            const int64_t value = i * 7919 + (i << 40);
            bytes.append(reinterpret_cast<const char*>(&value), 8);
        }
        return bytes;
    };
    const std::string fill = ": FOR i% = 1 TO BOUND(a%()) : a%(i%) = i% * 7919 + (i% << 40) : NEXT";
    core_->Type("DIM INTEGER a%(400)" + fill);
    EXPECT_THAT(core_->Type("WEB OPEN TCP CLIENT \"192.168.1.1\", " + std::to_string(port)), HasSubstr("Connected"));
    const std::string expected = pattern(400);
    std::string sent;
    for (const int length : {1, 255, 256, 1024, 1025, 3200}) {
        EXPECT_EQ(core_->Type("a%(0) = " + std::to_string(length) + ": WEB TCP CLIENT WRITE a%()"), "")
            << length << " bytes";
        sent += expected.substr(0, static_cast<size_t>(length));
    }
    core_->Type("ERASE a%: DIM INTEGER a%(KX.INFO(HEAP) / 8 * 0.6)" + fill);
    const int64_t elements = std::stoll(core_->Type("PRINT BOUND(a%())"));
    EXPECT_EQ(core_->Type("a%(0) = BOUND(a%()) * 8: WEB TCP CLIENT WRITE a%()"), "") << elements << " elements";
    sent += pattern(elements);
    core_->Type("WEB CLOSE TCP CLIENT");
    EXPECT_TRUE(WaitUntil([&] {
        std::error_code ignored;
        return std::filesystem::file_size(sink, ignored) >= sent.size();
    }));
    std::ifstream in(sink, std::ios::binary);
    const std::string arrived{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(arrived == sent) << arrived.size() << " bytes arrived of " << sent.size();
}

// A slow reader stalls a long file until the board gives up on it. A client that asked meanwhile waits, and its
// unanswered request may end the program; nothing of the file reaches it, and the reader has only its own file.
TEST_P(EachNetworkEdition, AStalledTransferDisturbsNoOtherClient)
{
    std::ofstream(core_->DriveA() / "page.html") << "<p>page</p>";
    std::string blob(4 * 1024 * 1024, 'S');
    std::ofstream(core_->DriveA() / "blob.bin", std::ios::binary) << blob;
    core_->Launch(kServer);
    core_->WaitFor("serving");
    const int slow = socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    setsockopt(slow, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in at = Loopback(port_);
    ASSERT_EQ(connect(slow, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    timeval timeout{0, 200000};
    setsockopt(slow, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    SendText(slow, "GET /file HTTP/1.0\r\n\r\n");
    std::string first = ReadFrom(slow, 1000);
    ASSERT_THAT(first, HasSubstr("HTTP/1.1 200 OK"));
    // Which gives up first, the waiting request or the stalled reply, is the machine's timing: either the program
    // ends with the request unanswered, or the page comes after the board has given the reader up.
    const std::string waiting = Curl("/", "-m 60");
    if (waiting.empty())
        EXPECT_THAT(core_->WaitForPrompt(), HasSubstr("No response to request from connection no. "));
    else
        EXPECT_TRUE(waiting == kPage) << waiting.size() << " bytes, beginning " << waiting.substr(0, 40);
    first += ReadFrom(slow);
    close(slow);
    const size_t body = first.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(first.find_first_not_of('S', body + 4), std::string::npos);
    EXPECT_LT(first.size() - body - 4, blob.size());
}

// A program that reads connection 1 and keeps every byte in a file, until the request's head and `body` bytes after it
// have come; then it answers 200. It pauses `pause` milliseconds after each piece, 0 for a tight loop.
std::string Receiver(size_t body, int pause)
{
    return "OPEN \"got.bin\" FOR OUTPUT AS #1\nDIM INTEGER r%(256)\ntotal = 0 : need = 0\nPRINT \"serving\"\nDO\n"
           " WEB TCP READ 1, r%()\n n = r%(0)\n IF n THEN\n"
           "  IF need = 0 THEN need = LINSTR(r%(), CHR$(13) + CHR$(10) + CHR$(13) + CHR$(10)) + 3 + " +
           std::to_string(body) +
           "\n  FOR at = 1 TO n STEP 255 : PRINT #1, LGETSTR$(r%(), at, MIN(255, n - at + 1)); : NEXT\n"
           "  total = total + n\n  IF " + std::to_string(pause) + " THEN PAUSE " + std::to_string(pause) +
           "\n ENDIF\nLOOP UNTIL need > 0 AND total >= need\nCLOSE #1\nWEB TRANSMIT CODE 1, 200\n"
           "PRINT \"received\"; total\n";
}

// Whatever the size and pace of an upload, every byte reaches WEB TCP READ, in order.
TEST_P(EachNetworkEdition, AnUploadArrivesWhole)
{
    struct Upload {
        size_t size;
        int pause;           // of the program after each piece
        const char* options; // of curl
    };
    static constexpr Upload kUploads[] = {
        {40 * 1024, 0, ""},
        {40 * 1024, 100, ""},                         // a program slower than the client
        {200 * 1024, 0, "--limit-rate 400k"},         // a client slower than the program
        {1024 * 1024, 0, ""},
        {4 * 1024 * 1024, 0, ""},
    };
    const std::filesystem::path sent = core_->DriveA() / "sent.bin";
    std::mt19937 random(5);
    for (const Upload& upload : kUploads) {
        std::string body(upload.size, 0);
        for (char& c : body)
            c = static_cast<char>(1 + random() % 255); // no zero, which the server reads as a space
        std::ofstream(sent, std::ios::binary) << body;
        core_->Launch(Receiver(upload.size, upload.pause));
        core_->WaitFor("serving");
        const std::string code = Curl("/upload", std::string("-m 120 -o /dev/null -w '%{http_code}' ") +
                                                     upload.options + " --data-binary @" + sent.string());
        const std::string what = std::to_string(upload.size) + " bytes, pause " + std::to_string(upload.pause) +
                                 ", curl " + upload.options;
        EXPECT_EQ(code, "200") << what;
        EXPECT_THAT(core_->WaitForPrompt(), HasSubstr("received")) << what;
        std::ifstream in(core_->DriveA() / "got.bin", std::ios::binary);
        const std::string got{std::istreambuf_iterator<char>(in), {}};
        ASSERT_TRUE(got.starts_with("POST /upload ")) << what << ": " << got.substr(0, 40);
        ASSERT_TRUE(got.ends_with(body)) << what << ": " << got.size() << " bytes received with the head";
    }
}

// Console output reaches a telnet client byte for byte, with the protocol's escapes: 255 doubled, 13 followed by 0.
TEST_P(EachNetworkEdition, TelnetCarriesEveryByte)
{
    const int telnet_port = FreePort();
    Export<int(int, int, int, int)>("qln_net_forward")(1, telnet_port, 23, 0);
    EXPECT_THAT(core_->Type("OPTION TELNET CONSOLE ON"), HasSubstr("Connected 192.168.1.42"));
    const int client = ConnectTo(telnet_port);
    ReadUntil(client, "\xFF\xFE\x22");
    core_->Type("FOR i = 1 TO 255 : PRINT CHR$(i); : NEXT : PRINT \"end\"");
    std::string expected;
    for (int i = 1; i <= 255; ++i) {
        expected += static_cast<char>(i);
        if (i == 255)
            expected += '\xFF';
        else if (i == 13)
            expected += '\0';
    }
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (got.find(expected + "end") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        char piece[2048];
        if (const ssize_t n = recv(client, piece, sizeof piece, 0); n > 0)
            got.append(piece, static_cast<size_t>(n));
    }
    EXPECT_THAT(got, HasSubstr(expected + "end"));
    close(client);
}

// NTP's seconds start again from 0 on 7 February 2036: a time on either side of that day, up to 2106, sets the clock.
TEST_P(EachNetworkEdition, NtpTellsItsErasApart)
{
    struct Time {
        uint32_t seconds;
        const char* shown; // to the tens of seconds: the answer's delay is added
        const char* date;
    };
    static constexpr Time kTimes[] = {
        {3976214400u, "01/01/2026 00:00:0", "01-01-2026"}, {4294967295u, "07/02/2036 06:28:1", "07-02-2036"},
        {1u, "07/02/2036 06:28:1", "07-02-2036"},          {123010304u, "01/01/2040 00:00:0", "01-01-2040"},
        {2208988799u, "07/02/2106 06:28:1", "07-02-2106"},
    };
    const int server = TimeServerSocket();
    ASSERT_EQ(PortOf(server), 123) << "port 123 stays taken";
    std::thread answers([&] {
        for (const Time& time : kTimes)
            AnswerTime(server, time.seconds);
    });
    for (const Time& time : kTimes) {
        EXPECT_THAT(core_->Type("WEB NTP 0, \"192.168.1.1\""),
                    HasSubstr(std::string("got ntp response: ") + time.shown));
        EXPECT_EQ(core_->Type("PRINT DATE$"), std::string(time.date) + "\n");
    }
    answers.join();
    close(server);
}

// A program that armed the TCP, UDP and MQTT routines and subscribed ends in one of the ways a program ends. MQTT is
// closed by then, and the next program, which arms nothing, is served a request, a datagram and a message on the old
// subscription without any old routine running.
TEST_P(EachNetworkEdition, WhatAProgramArmedEndsWithIt)
{
    const int udp = FreePort();
    Export<int(int, int, int, int)>("qln_net_forward")(0, udp, 5000, 0);
    EXPECT_THAT(core_->Type("OPTION UDP SERVER PORT 5000"), HasSubstr("Starting UDP server"));
    const int broker_port = FreePort();
    std::ofstream(core_->DriveA() / "broker.conf")
        << "user root\nlog_dest none\nlistener " << broker_port << " 127.0.0.1\nallow_anonymous true\n";
    const Peer broker("exec /usr/sbin/mosquitto -c " + (core_->DriveA() / "broker.conf").string());
    ASSERT_TRUE(AwaitListener(broker, broker_port));
    const std::string connect = "WEB MQTT CONNECT \"192.168.1.1\", " + std::to_string(broker_port) + ", \"\", \"\"";
    const std::string armed = "WEB TCP INTERRUPT served\nWEB UDP INTERRUPT heard\n" + connect +
                              ", told\nWEB MQTT SUBSCRIBE \"a/topic\"\nPRINT \"armed\"\n";
    const std::string routines = "SUB served\n PRINT \"a served\"\nEND SUB\nSUB heard\n PRINT \"a heard\"\nEND SUB\n"
                                 "SUB told\n PRINT \"a told\"\nEND SUB\n";
    struct Ending {
        const char* way;
        const char* last_line;
    };
    static constexpr Ending kEndings[] = {
        {"END", "END\n"}, {"an error", "ERROR \"stopped\"\n"}, {"the break key", "DO : LOOP\n"},
        {"NEW", "DO : LOOP\n"}, {"RUN of another program", "RUN \"b.bas\"\n"},
    };
    for (const Ending& ending : kEndings) {
        const std::string way = ending.way;
        // Each time a datagram of its own ends it, since KX.MESSAGE$ keeps the last.
        const std::string ping = "ping " + way;
        std::ofstream(core_->DriveA() / "b.bas")
            << connect << "\nPRINT \"b runs\"\nDIM INTEGER r%(256)\nDO\n FOR i = 1 TO 8\n  WEB TCP READ i, r%()\n"
            << "  IF r%(0) THEN WEB TRANSMIT CODE i, 204 : PRINT \"b answered\"\n NEXT\nLOOP UNTIL KX.MESSAGE$ = \""
            << ping << "\"\nPRINT \"b heard \"; KX.MESSAGE$\n";
        core_->Launch(armed + ending.last_line + routines);
        core_->WaitFor("armed");
        if (way == "the break key" || way == "NEW")
            core_->Break();
        else if (way != "RUN of another program")
            core_->WaitForPrompt();
        if (way == "NEW")
            core_->Type("NEW");
        if (way != "RUN of another program") {
            EXPECT_THAT(core_->Type(connect + ": WEB MQTT CLOSE"), HasSubstr("Connected")) << "after " << way;
            core_->Send("RUN \"b.bas\"\r");
        }
        ASSERT_THAT(core_->WaitFor("b runs"), Not(HasSubstr("Error"))) << "after " << way;
        Shell("mosquitto_pub -p " + std::to_string(broker_port) + " -t a/topic -m late");
        EXPECT_EQ(Curl("/", "-o /dev/null -w '%{http_code}'"), "204") << "after " << way;
        const int sock = UdpSocket();
        SendTo(sock, udp, ping);
        close(sock);
        const std::string rest = core_->WaitForPrompt();
        EXPECT_THAT(rest, HasSubstr("b answered\nb heard " + ping + "\n"));
        EXPECT_THAT(rest, Not(HasSubstr("Error"))) << "after " << way;
    }
}

// mosquitto on a free port, open to clients without a user name.
class Mosquitto {
public:
    explicit Mosquitto(const std::filesystem::path& folder) : port_(FreePort())
    {
        const std::filesystem::path conf = folder / ("broker" + std::to_string(port_) + ".conf");
        std::ofstream(conf) << "user root\nlog_dest none\nlistener " << port_ << " 127.0.0.1\nallow_anonymous true\n";
        process_.emplace("exec /usr/sbin/mosquitto -c " + conf.string());
        EXPECT_TRUE(AwaitListener(*process_, port_));
    }
    int Port() const { return port_; }
    std::string Publish(const std::string& options) const
    {
        return Shell("mosquitto_pub -p " + std::to_string(port_) + " " + options + " 2>&1");
    }

private:
    int port_;
    std::optional<Peer> process_;
};

// Stands between the board and a broker and passes on what the broker says in pieces of 1 to `longest` bytes, a
// moment apart, so that each reaches the board in a TCP segment of its own.
class CuttingRelay {
public:
    CuttingRelay(int broker_port, size_t longest, unsigned seed = 1)
        : broker_port_(broker_port), longest_(longest), random_(seed)
    {
        const Listener listener = ListenOnLoopback(1);
        listener_ = listener.socket;
        port_ = listener.port;
        thread_ = std::thread([this] { Run(); });
    }
    ~CuttingRelay()
    {
        ended_ = true;
        thread_.join();
        close(listener_);
    }
    CuttingRelay(const CuttingRelay&) = delete;
    CuttingRelay& operator=(const CuttingRelay&) = delete;

    int Port() const { return port_; }

private:
    bool Ready(int sock, int milliseconds) const
    {
        pollfd ready{sock, POLLIN, 0};
        return poll(&ready, 1, milliseconds) > 0;
    }

    void Run()
    {
        while (!ended_ && !Ready(listener_, 100)) {
        }
        if (ended_)
            return;
        const int board = accept(listener_, nullptr, nullptr);
        const int broker = ConnectTo(broker_port_);
        const int one = 1;
        setsockopt(board, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char piece[4096];
        for (bool open = true; open && !ended_;) {
            pollfd both[2] = {{board, POLLIN, 0}, {broker, POLLIN, 0}};
            if (poll(both, 2, 50) <= 0)
                continue;
            if (both[0].revents) {
                const ssize_t n = recv(board, piece, sizeof piece, 0);
                open = n > 0 && send(broker, piece, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
            }
            if (open && both[1].revents) {
                const ssize_t n = recv(broker, piece, sizeof piece, 0);
                open = n > 0;
                for (ssize_t at = 0; open && at < n;) {
                    const ssize_t cut = std::min<ssize_t>(n - at, 1 + static_cast<ssize_t>(random_() % longest_));
                    open = send(board, piece + at, static_cast<size_t>(cut), MSG_NOSIGNAL) == cut;
                    at += cut;
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
        }
        close(board);
        close(broker);
    }

    int listener_ = -1;
    int port_ = 0;
    int broker_port_;
    size_t longest_;
    std::mt19937 random_;
    std::atomic<bool> ended_ = false;
    std::thread thread_;
};

// Subscribes to t/# on the broker behind the port and shows each message heard: the lengths of its topic and
// payload, and the last characters of each.
std::string Listener(int port)
{
    return "WEB MQTT CONNECT \"192.168.1.1\", " + std::to_string(port) +
           ", \"\", \"\", heard\nWEB MQTT SUBSCRIBE \"t/#\", 1\nPRINT \"ready\"\nDO : LOOP\nSUB heard\n"
           " IF LEN(KX.TOPIC$) THEN PRINT \"heard\"; LEN(KX.TOPIC$); LEN(KX.MESSAGE$); \" \"; RIGHT$(KX.TOPIC$, 6); "
           "\" \"; RIGHT$(KX.MESSAGE$, 6)\nEND SUB\n";
}

// A line as the listener shows it.
std::string Heard(const std::string& topic, const std::string& payload)
{
    const std::string kept_topic = topic.substr(0, 255), kept_payload = payload.substr(0, 255);
    const auto last = [](const std::string& text) {
        return text.substr(text.size() - std::min<size_t>(6, text.size()));
    };
    return "heard " + std::to_string(kept_topic.size()) + " " + std::to_string(kept_payload.size()) + " " +
           last(kept_topic) + " " + last(kept_payload) + "\r\n";
}

int Occurrences(std::string_view text, std::string_view word)
{
    int count = 0;
    for (size_t at = 0; (at = text.find(word, at)) != text.npos; at += word.size())
        ++count;
    return count;
}

std::string Letters(size_t length, int seed)
{
    std::string text(length, ' ');
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
    return text;
}

// Every message reaches the board whole, though each byte of it comes in a segment of its own.
TEST_P(EachNetworkEdition, AMessageCutAtEveryByteArrivesWhole)
{
    const Mosquitto broker(core_->DriveA());
    const CuttingRelay relay(broker.Port(), 1);
    core_->Launch(Listener(relay.Port()));
    core_->WaitFor("ready");
    const std::string kMessages[][3] = {
        {"0", "t/a", "m1"}, {"1", "t/kitchen/temp", "21.5"}, {"2", "t/long", Letters(300, 1)}, {"1", "t/empty", ""}};
    for (const auto& [qos, topic, payload] : kMessages) {
        broker.Publish("-q " + qos + " -t " + topic + (payload.empty() ? " -n" : " -m " + payload));
        EXPECT_EQ(Occurrences(core_->WaitFor(Heard(topic, payload)), "heard"), 1) << topic;
    }
    core_->Break();
}

// Topics of any length are cut to 255 characters, and the connection stays.
TEST_P(EachNetworkEdition, ALongTopicIsCutAndTheConnectionStays)
{
    const Mosquitto broker(core_->DriveA());
    core_->Launch(Listener(broker.Port()));
    core_->WaitFor("ready");
    for (const size_t length : {254, 255, 294, 295, 300, 1000, 5000}) {
        const std::string topic = "t/" + Letters(length - 2, static_cast<int>(length));
        const std::string payload = Letters(length % 7 ? 300 : 20, 3);
        broker.Publish("-q 1 -t " + topic + " -m " + payload);
        EXPECT_EQ(Occurrences(core_->WaitFor(Heard(topic, payload)), "heard"), 1) << length << " characters";
    }
    core_->Break();
}

// A burst of messages, each cut at random places and joined to its neighbours: the board stays connected, and every
// message that it shows is whole.
TEST_P(EachNetworkEdition, ABurstCutAtRandomPlacesKeepsTheConnection)
{
    const Mosquitto broker(core_->DriveA());
    const CuttingRelay relay(broker.Port(), 90, 7);
    core_->Launch(Listener(relay.Port()));
    core_->WaitFor("ready");
    std::string lines;
    constexpr int kMessages = 400;
    for (int i = 1; i <= kMessages; ++i)
        lines += "n" + std::to_string(100000 + i) + Letters(static_cast<size_t>(i % 40), i) + "\n";
    std::ofstream(core_->DriveA() / "burst.txt") << lines;
    broker.Publish("-q 1 -t t/burst -l < " + (core_->DriveA() / "burst.txt").string());
    broker.Publish("-q 1 -t t/end -m done");
    const std::string heard = core_->WaitFor(Heard("t/end", "done"));
    std::istringstream shown(heard);
    int messages = 0;
    for (std::string line; std::getline(shown, line, '\r');) {
        if (line.rfind("\nheard 7 ", 0) != 0)
            continue;
        ++messages;
        EXPECT_THAT(line, testing::MatchesRegex("\nheard 7 [0-9]+ /burst [0-9a-z]+")) << line;
    }
    EXPECT_GT(messages, 0);
    core_->Break();
}

// A message of exactly 253 bytes by the board's count (topic, payload and 4, or 2 at QoS 0) is sent; one more is
// refused.
TEST_P(EachNetworkEdition, TheLongestPublishIsSent)
{
    const Mosquitto broker(core_->DriveA());
    core_->Launch(
        "WEB MQTT CONNECT \"192.168.1.1\", " + std::to_string(broker.Port()) +
        ", \"\", \"\"\nWEB MQTT PUBLISH \"size/252\", STRING$(240, \"a\")\n"
        "WEB MQTT PUBLISH \"size/253\", STRING$(241, \"b\")\nWEB MQTT PUBLISH \"size/0q\", STRING$(244, \"c\"), 0\n"
        "PRINT \"sent\"\nWEB MQTT PUBLISH \"size/254\", STRING$(242, \"d\")\n");
    const std::string end = core_->WaitForPrompt();
    EXPECT_THAT(end, HasSubstr("sent\n"));
    EXPECT_THAT(end, HasSubstr("MQTT topic and message too long"));
    std::string retained =
        Shell("mosquitto_sub -p " + std::to_string(broker.Port()) + " -t 'size/#' -C 3 -W 5 -F '%t %l' | sort");
    EXPECT_EQ(retained, "size/0q 244\nsize/252 240\nsize/253 241\n");
}
} // namespace
} // namespace test
