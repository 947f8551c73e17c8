// The program's one outgoing connection, plain TCP or TLS: requests and answers in long strings, or a stream into a
// ring inside an integer array. Also WEB TLS CA and NOVERIFY, and the TLS client configuration they set.

#include "firmware/network/tcp_client.h"

#include "firmware/network/name_lookup.h"
#include "firmware/network/network.h"
#include "firmware/network/radio/cyw43.h"
#include "firmware/network/tls_peer.h"
#include "firmware/network/web_connection.h"

#include "firmware/devices/pins/external_io.h"

#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/lent_storage.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/console/console.h"
#include "firmware/system/time/routine_checks.h"
#include "firmware/system/time/timers.h"

#include "lwip/altcp.h"
#include "lwip/altcp_tcp.h"
#include "lwip/altcp_tls.h"
#include "lwip/dns.h"
#include "lwip/ip4_addr.h"

#include <mbedtls/ssl.h>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace fw {

namespace {

// Keeps one connection in a static record that BASIC statements and lwIP callbacks share. Opening
// fills the record, registers the callbacks and polls until the connection stands or a timer runs
// out. A request or read then points destination and count into a BASIC array, and the receive
// callback copies arriving bytes there while the statement polls. A stream leaves its pointers set
// when its statement ends, so the callback goes on filling the ring. A poll can end the
// connection, which is why loops look at TCP_CLIENT again after one. TLS connections share one
// configuration, which cmd_tls refuses to change while one is open.
struct TcpClientState {
    altcp_pcb* connection;
    ip_addr_t address;
    uint8_t* destination; // the array's bytes, behind its count element; null while no read waits
    int64_t* count;       // the array's count element
    // Bytes stored for the current request or read; a stream sets it to 0 and then leaves it
    // alone.
    uint32_t received;
    bool connected;
    bool tls;
    bool stream;
    // In bytes, without the count element: an array of 513 integers gives 512 * 8 = 4096.
    uint32_t capacity;
    int port;
    // The ring's indices are the program's own integer variables, and null outside a stream. Equal
    // indices mean an empty ring, so it holds at most capacity - 1 bytes.
    int64_t* write_index;
    int64_t* read_index;
    TlsPeerCheck peer;
};

TcpClientState client_record;
// Null while no client is open, otherwise the address of client_record.
TcpClientState* TCP_CLIENT = nullptr;

// Made at first use and kept from one connection to the next, until a CA is loaded or cleared.
altcp_tls_config* tls_config = nullptr;
bool tls_verify_required = false;

// A read that waits, or a stream, puts what arrives into the program's array and moves its indices.
const StorageUser kStorage{StorageUserKind::TcpClient, [](const StorageRange& range, const char*& user) {
    const TcpClientState* c = TCP_CLIENT;
    // ClearDestination empties all the pointers together, so destination alone tells whether
    // anything is in use. The indices count as much as the data, because the callback writes
    // through them too.
    if (c && c->destination &&
        (range.Holds(c->destination) || range.Holds(c->count) || range.Holds(c->read_index) ||
         range.Holds(c->write_index)))
        user = "WEB TCP CLIENT";
}};

void ClearDestination()
{
    if (!TCP_CLIENT)
        return;
    TCP_CLIENT->destination = nullptr;
    TCP_CLIENT->count = nullptr;
    TCP_CLIENT->received = 0;
    TCP_CLIENT->write_index = nullptr;
    TCP_CLIENT->read_index = nullptr;
}

// On a TLS connection lwIP calls this once the handshake is done, so `connected` covers both the
// TCP connection and the handshake.
err_t tcp_client_connected(void*, altcp_pcb*, err_t err)
{
    if (err != ERR_OK) {
        char message[40];
        std::snprintf(message, sizeof message, "connect failed %d", err);
        web_async_set_error(message);
        return err;
    }
    if (!optionsuppressstatus)
        KXPrintf("Connected\r\n");
    if (TCP_CLIENT)
        TCP_CLIENT->connected = true;
    return ERR_OK;
}

// The stack has already dropped the connection, though a TLS layer's state still stands while this runs.
void tcp_client_err(void*, err_t err)
{
    if (!TCP_CLIENT)
        return;
    TcpClientState& c = *TCP_CLIENT;
    const bool tls = c.tls;
    // The reason is fetched before the pointer is cleared below, as it is read through the
    // connection. It is asked for only when the handshake had not finished.
    const char* refusal = tls && !c.connected && c.connection ? TlsRefusal(c.connection, c.peer) : nullptr;
    // lwIP frees the pcb itself before an error callback, so it must not be closed again: with
    // null here FreeClient skips the close, and OpenClient's wait ends at once.
    c.connection = nullptr;
    c.connected = false;
    // ERR_ABRT reports an abort from this side, which is no news to the program.
    if (err != ERR_ABRT) {
        char message[kErrorMessageSize];
        if (refusal)
            std::snprintf(message, sizeof message, "TLS client error %d: %s", err, refusal);
        else
            std::snprintf(message, sizeof message, "%s client error %d", tls ? "TLS" : "TCP", err);
        // Recorded, not raised: a BASIC error's long jump must not cross lwIP's frames.
        web_async_set_error(message);
    }
}

err_t tcp_client_recv(void*, altcp_pcb* pcb, pbuf* p, err_t)
{
    if (!p) {
        // A null pbuf means that the peer has closed. The pcb stays for FreeClient to close, while
        // RequireConnection refuses further traffic.
        if (TCP_CLIENT)
            TCP_CLIENT->connected = false;
        return ERR_OK;
    }
    TcpClientState* c = TCP_CLIENT;
    if (c && c->destination) {
        WebInCallback = true;
        routinechecks();
        WebInCallback = false;
        // The background poll may have ended the read.
        if (c->destination) {
            // What does not fit is dropped: with a capacity of 4096 and 3000 bytes received, a
            // packet of 1460 stores 1096 and loses 364.
            const uint32_t n = std::min<uint32_t>(c->capacity - c->received, p->tot_len);
            pbuf_copy_partial(p, c->destination + c->received, static_cast<u16_t>(n), 0);
            c->received += n;
            *c->count = c->received;
        }
    }
    // The window reopens by the whole packet, stored or not, so data that comes while no read
    // waits is discarded and does not stall the peer.
    altcp_recved(pcb, p->tot_len);
    pbuf_free(p);
    return ERR_OK;
}

// Fills the ring byte by byte and never holds the peer back: when the ring is full, the newest
// byte replaces the oldest.
err_t tcp_client_recv_stream(void*, altcp_pcb* pcb, pbuf* p, err_t)
{
    if (!p) {
        if (TCP_CLIENT)
            TCP_CLIENT->connected = false;
        return ERR_OK;
    }
    TcpClientState* c = TCP_CLIENT;
    if (c && c->destination && c->write_index && c->read_index && c->capacity > 0) {
        const int64_t capacity = c->capacity;
        for (u16_t i = 0; i < p->tot_len; ++i) {
            int64_t& w = *c->write_index;
            // The program can set this variable to any value, so it is brought into range before
            // use. With a capacity of 80, -3 becomes 77 and 85 becomes 5.
            if (w < 0 || w >= capacity)
                w = ((w % capacity) + capacity) % capacity;
            c->destination[w] = pbuf_get_at(p, i);
            w = (w + 1) % capacity;
            int64_t& r = *c->read_index;
            // Catching up with the reader pushes the read index on by one, so that a full ring is
            // not taken for an empty one. With capacity 16, read 0 and write 15, the byte goes to
            // 15, write wraps to 0 and read moves to 1, leaving 15 unread bytes.
            if (w == r)
                r = (r + 1) % capacity;
        }
    }
    altcp_recved(pcb, p->tot_len);
    pbuf_free(p);
    return ERR_OK;
}

err_t tcp_client_sent(void*, altcp_pcb*, u16_t)
{
    return ERR_OK;
}

// The caller sets Timer4 first, and must test its condition again afterwards, since a time-out
// returns just as success does. `pump` chooses ProcessWeb over a bare radio poll.
void WaitWhile(bool (*busy)(), bool pump)
{
    while (busy() && Timer4) {
        if (pump)
            ProcessWeb(0);
        else
            cyw43_arch_poll();
        CheckAbort();
    }
}

// With no CA loaded, the first call builds a configuration without a certificate. A failure
// returns null and is tried again at the next call.
altcp_tls_config* ClientConfig()
{
    if (!tls_config)
        tls_config = altcp_tls_create_config_client(nullptr, 0);
    return tls_config;
}

void FreeClient()
{
    if (!TCP_CLIENT)
        return;
    // The callbacks are detached before the close, so that nothing late reaches a record that is
    // cleared or serves the next connection.
    if (altcp_pcb* pcb = TCP_CLIENT->connection) {
        altcp_arg(pcb, nullptr);
        altcp_recv(pcb, nullptr);
        altcp_err(pcb, nullptr);
        altcp_sent(pcb, nullptr);
        // A refused close leaves the pcb allocated; the abort frees it in any case.
        if (altcp_close(pcb) != ERR_OK)
            altcp_abort(pcb);
    }
    *TCP_CLIENT = {};
    TCP_CLIENT = nullptr;
}

// Once the peer has closed, `connected` is false though the pcb remains, so this fails while CLOSE
// TCP CLIENT still works.
TcpClientState& RequireConnection()
{
    if (!TCP_CLIENT || !TCP_CLIENT->connection || !TCP_CLIENT->connected)
        error("No connection");
    return *TCP_CLIENT;
}

// In milliseconds, 1 to 100000; `absent` is used when the argument is left out.
int TimeOut(const Arguments& args, int n, int absent)
{
    return static_cast<int>(args.Int(n, 1, 100000, absent));
}

void OpenClient(Text text, bool tls, bool stream)
{
    const Arguments args(text, 5);
    if (args.size() < 2 || !args.Has(0) || !args.Has(1))
        SyntaxError();
    // A missing address or port is caught before this point and leaves the old connection alone; a
    // port out of range is found only after it.
    close_tcpclient();
    const char* const address = args.CString(0);
    const int port = static_cast<int>(args.Int(1, 1, 65535));
    const int timeout = TimeOut(args, 2, 5000);
    // An error from here on leaves the record in place, possibly without a connection;
    // RequireConnection refuses it and the next open starts it afresh.
    TCP_CLIENT = &client_record;
    *TCP_CLIENT = {};
    TcpClientState& c = *TCP_CLIENT;
    c.tls = tls;
    c.stream = stream;
    c.port = port;
    const bool named = !IsDottedAddress(address);
    if (named) {
        tcp_dns_lookup(address, c.address, timeout, tls ? "Failed to find TLS address" : "Failed to find TCP address");
    } else {
        ip4addr_aton(address, ip_2_ip4(&c.address));
        // Where lwIP is built with both IPv4 and IPv6, an address carries a type tag, which
        // ip4addr_aton does not set.
        IP_SET_TYPE_VAL(c.address, IPADDR_TYPE_V4);
    }
    if (!optionsuppressstatus)
        KXPrintf("Connecting to %s port %u%s\r\n", ipaddr_ntoa(&c.address), port, tls ? " (TLS)" : "");
    if (tls) {
        altcp_tls_config* config = ClientConfig();
        if (!config)
            error("failed to create TLS config");
        c.connection = altcp_tls_new(config, IPADDR_TYPE_V4);
        // Set before the connect, because the handshake follows it directly. A numeric address
        // passes no host name.
        if (c.connection)
            TlsExpectPeer(c.connection, named ? address : nullptr, c.address, c.peer);
    } else {
        c.connection = altcp_tcp_new_ip_type(IPADDR_TYPE_V4);
    }
    if (!c.connection)
        error("failed to create pcb");
    // The callbacks ignore this argument and go through TCP_CLIENT. They are in place before the
    // connect, so no event can come ahead of them.
    altcp_arg(c.connection, &c);
    altcp_recv(c.connection, stream ? tcp_client_recv_stream : tcp_client_recv);
    altcp_err(c.connection, tcp_client_err);
    altcp_sent(c.connection, tcp_client_sent);
    if (altcp_connect(c.connection, &c.address, static_cast<u16_t>(port), tcp_client_connected) != ERR_OK)
        error(tls ? "Failed to open TLS client" : "Failed to open client");
    Timer4 = timeout;
    // Ends in three ways: connected, connection dropped by tcp_client_err, or time-out.
    WaitWhile([] { return TCP_CLIENT && !TCP_CLIENT->connected && TCP_CLIENT->connection; }, stream);
    const bool connected = TCP_CLIENT && TCP_CLIENT->connected;
    if (!connected) {
        close_tcpclient();
        // An error that a callback recorded says more than the general message below, so it gets
        // the first chance to be raised.
        web_async_check_error();
        error(tls ? "No response from TLS server (handshake timeout)" : "No response from client");
    }
    web_async_check_error();
}

void WriteQuery(TcpClientState& c, std::string_view bytes)
{
    // The stack keeps its own copy: the query's storage ends with the statement.
    const err_t err = altcp_write(c.connection, bytes.data(), static_cast<u16_t>(bytes.size()), TCP_WRITE_FLAG_COPY);
    // The query goes out in one write: if the stack has no room for it, that is an error here, not
    // a wait as in Write.
    if (err != ERR_OK)
        error("write failed %", err);
    altcp_output(c.connection);
}

// Waits for an answer into the array; the destination is cleared on every way out, so that no late data lands in
// an array that has gone.
void AwaitAnswer(TcpClientState& c, const IntegerArray& array, int timeout, std::string_view query)
{
    // Element 0 holds the count, so at least one more is needed for data.
    if (array.count < 2)
        error("Array too small");
    array[0] = 0;
    c.capacity = static_cast<uint32_t>((array.count - 1) * 8);
    c.received = 0;
    c.count = array.data();
    // The destination is set before the query goes out, so that even an immediate answer finds its
    // place.
    c.destination = reinterpret_cast<uint8_t*>(array.data() + 1);
    bool received = false;
    // An abort by the user or a failed write is caught, so that the pointers are cleared first,
    // and is raised again after that.
    const bool finished = CatchError([&] {
        if (!query.empty())
            WriteQuery(c, query);
        Timer4 = timeout;
        while (Timer4 && TCP_CLIENT && TCP_CLIENT->received == 0) {
            ProcessWeb(0);
            CheckAbort();
        }
        // Noted now, since ClearDestination sets the count in the record back to 0.
        received = TCP_CLIENT && TCP_CLIENT->received > 0;
        if (received) {
            // After the first bytes, the rest gets a fixed 500 ms, which further data does not
            // extend. With a time-out of 5000 and a first byte at 4900, the statement ends at
            // about 5400. A close by the peer does not shorten either wait.
            Timer4 = 500;
            while (Timer4) {
                ProcessWeb(0);
                CheckAbort();
            }
        }
    });
    ClearDestination();
    if (!finished)
        error("$", KXErrMsg);
    if (!received)
        error("No response from server");
}

void Request(Text text)
{
    TcpClientState& c = RequireConnection();
    const Arguments args(text, 5);
    if (args.size() < 2)
        SyntaxError();
    const std::string_view query = TempText(args.String(0));
    const IntegerArray array = parseintegerarray(args[1], {.argument = 2});
    AwaitAnswer(c, array, TimeOut(args, 2, 5000), query);
}

// Takes only what arrives while it waits; earlier bytes were already discarded by tcp_client_recv.
void Read(Text text)
{
    TcpClientState& c = RequireConnection();
    const Arguments args(text, 3);
    if (args.size() < 1 || !args.Has(0))
        SyntaxError();
    const IntegerArray array = parseintegerarray(args[0]);
    AwaitAnswer(c, array, TimeOut(args, 1, 5000), {});
}

void Write(Text text)
{
    TcpClientState& c = RequireConnection();
    const Arguments args(text, 3);
    if (args.size() < 1 || !args.Has(0))
        SyntaxError();
    const IntegerArray array = parseintegerarray(args[0]);
    const int timeout = TimeOut(args, 1, 10000);
    const int64_t count = array[0];
    // The program puts the byte count in element 0; an array of 11 integers can send 80 bytes at
    // most.
    if (count < 0 || count > (array.count - 1) * 8)
        error("Number out of bounds");
    // Straight from the array: the stack copies each piece as it takes it, and no statement runs before the last one
    // is taken, so an array of any size goes out without a copy of it on the heap.
    const std::string_view bytes{reinterpret_cast<const char*>(array.data() + 1), static_cast<size_t>(count)};
    // The room free at the start stands for the whole send buffer, so that `size - free` below
    // estimates the bytes not yet acknowledged.
    int size = altcp_sndbuf(c.connection);
    if (size == 0)
        size = 2048;
    Timer4 = timeout;
    size_t done = 0;
    while (done < bytes.size()) {
        if (!TCP_CLIENT || !TCP_CLIENT->connection)
            error("No connection");
        const int free = altcp_sndbuf(c.connection);
        // Waits until 512 bytes are free and no more than 1536 are outstanding. With size 5840,
        // 4000 free means 1840 outstanding and a wait; 4400 free means 1440 and a send.
        if (free < 512 || std::max(size - free, 0) > 1536) {
            // The time-out covers the whole statement and is not restarted by progress, but it is
            // looked at only when there is no room.
            if (!Timer4)
                break;
            altcp_output(c.connection);
            ProcessWeb(0);
            CheckAbort();
            continue;
        }
        const u16_t piece = static_cast<u16_t>(std::min<size_t>({static_cast<size_t>(free), bytes.size() - done, 1024}));
        const err_t err = altcp_write(c.connection, bytes.data() + done, piece, TCP_WRITE_FLAG_COPY);
        // ERR_MEM only means that the stack has no room at the moment: `done` stays put and the
        // same bytes are tried again.
        if (err == ERR_OK)
            done += piece;
        else if (err != ERR_MEM)
            error("write failed %", err);
        altcp_output(c.connection);
        ProcessWeb(0);
    }
    if (done < bytes.size())
        error("Send timeout");
}

// Returns the variable's own storage, which the callback goes on using after the statement, hence
// the demand for a global.
int64_t* GlobalInteger(Text text, const char* message)
{
    const Variable variable = FindVariable(text);
    if (!variable.IsInteger() || variable.whole_array)
        error("$", message);
    RequireGlobal(variable.data);
    return &variable.Integer();
}

void Stream(Text text)
{
    TcpClientState& c = RequireConnection();
    const Arguments args(text, 7);
    if (args.size() != 4)
        error("Argument count");
    const std::string_view command = TempText(args.String(0));
    const IntegerArray array = parseintegerarray(args[1], {.argument = 2});
    if (array.count < 2)
        error("Array too small");
    // A local array would vanish with its routine while the callback still wrote into it.
    RequireGlobal(array.data());
    int64_t* read_index = GlobalInteger(args[2], "Argument 3 must be an integer");
    int64_t* write_index = GlobalInteger(args[3], "Argument 4 must be an integer");
    array[0] = 0;
    c.capacity = static_cast<uint32_t>((array.count - 1) * 8);
    c.received = 0;
    c.count = array.data();
    c.destination = reinterpret_cast<uint8_t*>(array.data() + 1);
    // The program's index values are kept as they stand, so it chooses where the ring starts.
    c.read_index = read_index;
    c.write_index = write_index;
    // Sent last, when the ring is ready for the answer.
    if (!command.empty())
        WriteQuery(c, command);
}

void LoadCa(Text text)
{
    const Arguments args(text, 1);
    const std::string_view name = TempText(args.String(0));
    if (name.empty())
        error("Filename required");
    const int fnbr = FindFreeFileNbr();
    bool opened = false;
    if (!CatchError([&] { opened = BasicFileOpen(name, fnbr, FileMode::Input); }) || !opened)
        error("Cannot find file");
    uint32_t size = 0;
    // error() does not come back here, so each failure while the file is open closes it first.
    if (!CatchError([&] { size = FileLength(fnbr); })) {
        FileClose(fnbr);
        error("Cannot open CA file");
    }
    if (size < 1) {
        FileClose(fnbr);
        error("Empty CA file");
    }
    // Temporary memory, as a board has it, and no owning buffer that an error's long jump would leave behind.
    auto* const bundle = static_cast<uint8_t*>(GetTempMemory(size + 1));
    // mbedTLS accepts PEM text only with a closing zero that is counted in the length, hence size
    // + 1 below.
    bundle[size] = 0;
    const uint32_t read = FileGetData(fnbr, bundle, size);
    FileClose(fnbr);
    if (read != size)
        error("Short read on CA file");
    if (corvalis_tls_set_ca(bundle, size + 1) != 0)
        error("Failed to parse CA bundle");
    if (!optionsuppressstatus)
        KXPrintf("TLS: CA bundle loaded, peer verification REQUIRED\r\n");
}

// TLS memory comes from the C library: it must not outlive the boot whose lwIP state points at it.
void ReleaseTls()
{
    if (TCP_CLIENT && TCP_CLIENT->connection) {
        // The connection goes before the configuration that its TLS session points to. The abort
        // reaches tcp_client_err as ERR_ABRT, which records no message.
        altcp_abort(TCP_CLIENT->connection);
        TCP_CLIENT->connection = nullptr;
    }
    TCP_CLIENT = nullptr;
    corvalis_tls_clear_ca();
}
const LifecycleHook kReleaseTls{Lifecycle::PowerOff, ReleaseTls};

const IoResetStep kReset{IoResetStage::Network, FreeClient};

} // namespace

void tcp_dns_lookup(const char* name, ip_addr_t& address, int timeout_ms, const char* failure)
{
    address = ResolveAddress(name, timeout_ms, failure, "tcp dns request failed");
    if (!optionsuppressstatus)
        KXPrintf("tcp address %s\r\n", ipaddr_ntoa(&address));
}

// Only a waiting read is ended; a connection opened as a stream keeps its pointers, as its array
// and indices had to be global.
void ClearTcpClientRead()
{
    if (TCP_CLIENT && !TCP_CLIENT->stream)
        ClearDestination();
}

void CloseTcpClient()
{
    FreeClient();
}

bool TlsClientOpen()
{
    return TCP_CLIENT && TCP_CLIENT->tls && TCP_CLIENT->connection;
}

altcp_tls_config* corvalis_tls_get_client_config()
{
    return ClientConfig();
}

int corvalis_tls_set_ca(const uint8_t* certificate, size_t length)
{
    // Built before the old one is freed, so a bundle that cannot be parsed leaves the present
    // configuration in force.
    altcp_tls_config* config = altcp_tls_create_config_client(certificate, length);
    if (!config)
        return -1;
    // The stack asks only for optional verification; a CA is loaded to be obeyed. The mbedTLS configuration is the
    // record's first member.
    mbedtls_ssl_conf_authmode(reinterpret_cast<mbedtls_ssl_config*>(config), MBEDTLS_SSL_VERIFY_REQUIRED);
    // No open connection may still use the old configuration; cmd_tls checks this before it loads
    // a CA.
    if (tls_config)
        altcp_tls_free_config(tls_config);
    tls_config = config;
    tls_verify_required = true;
    return 0;
}

// The next TLS client gets a new configuration without a CA from ClientConfig.
void corvalis_tls_clear_ca()
{
    if (tls_config)
        altcp_tls_free_config(tls_config);
    tls_config = nullptr;
    tls_verify_required = false;
}

int corvalis_tls_verify_is_required()
{
    return tls_verify_required;
}

bool cmd_tls(Text text)
{
    Text ca = checkstring(text, "TLS CA");
    Text noverify = checkstring(text, "TLS NOVERIFY");
    if (!ca && !noverify)
        return false;
    // Either statement frees the shared configuration, which an open TLS session still points to.
    if (TlsClientOpen())
        error("Close the TLS client connection first");
    if (MqttTlsOpen())
        error("Close the MQTT connection first");
    if (ca) {
        LoadCa(ca);
    } else {
        corvalis_tls_clear_ca();
        if (!optionsuppressstatus)
            KXPrintf("TLS: peer verification DISABLED\r\n");
    }
    return true;
}

bool cmd_tcpclient(Text text)
{
    struct Form {
        const char* keyword;
        void (*handler)(Text);
    };
    static constexpr Form kForms[] = {
        {"OPEN TCP CLIENT", [](Text t) { OpenClient(t, false, false); }},
        {"OPEN TCP STREAM", [](Text t) { OpenClient(t, false, true); }},
        {"OPEN TLS CLIENT", [](Text t) { OpenClient(t, true, false); }},
        {"OPEN TLS STREAM", [](Text t) { OpenClient(t, true, true); }},
        {"TCP CLIENT REQUEST", Request},
        {"TCP CLIENT READ", Read},
        {"TCP CLIENT WRITE", Write},
        {"TCP CLIENT STREAM", Stream},
        {"CLOSE TCP CLIENT",
         [](Text) {
             // Asks only for the record, so a connection that the peer has ended can still be
             // closed.
             if (!TCP_CLIENT)
                 error("No connection");
             close_tcpclient();
         }},
    };
    for (const Form& form : kForms) {
        // The first keyword that matches takes the statement; with none, false lets the caller try
        // other commands.
        if (Text rest = checkstring(text, form.keyword)) {
            form.handler(rest);
            return true;
        }
    }
    return false;
}

} // namespace fw
