// The board's TCP server: up to eight connections on OPTION TCP SERVER PORT, which a BASIC program answers with
// WEB TCP READ, WEB TCP SEND and WEB TRANSMIT.

#include "firmware/network/tcp_server.h"

#include "firmware/network/network.h"
#include "firmware/network/radio/cyw43.h"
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
#include "firmware/interpreter/number_text.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"

#include "lwip/ip_addr.h"
#include "lwip/tcp.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace fw {

namespace {

constexpr int kSlots = kMaxTcpConnections;
constexpr int kNoSlot = 99;
constexpr int kPiece = 1460;
constexpr int kMaxUnread = 2048;
constexpr const char* kNotFound = "HTTP/1.0 404\r\n\r\n";
constexpr int kTelnetPort = 23;

// A slot that timed out before its request came: reserved a while longer, so that a late request is not taken for
// the next client's.
tcp_pcb* const kClosedSlot = reinterpret_cast<tcp_pcb*>(1);

struct TcpServerState {
    tcp_pcb* listener;
    tcp_pcb* telnet_listener;
    tcp_pcb* connection[kSlots];
    // Each accepted connection gets a number of its own, never 0. A reply, its pieces, its wait for the peer and
    // every lwIP callback name the connection they serve, so that a client that takes over a slot another has just
    // left never receives the rest of the other's reply.
    uint32_t generation[kSlots];
    // The connection whose request WEB TCP READ handed to the program, until the program closes it (0 = none): the
    // slot's replies are that client's, and go nowhere once it has left, even when another client holds the slot.
    uint32_t answering[kSlots];
    // The peer has sent all it will (a half-close): a request that came before is still answered.
    bool peer_closed[kSlots];
    bool has_data[kSlots];
    uint8_t* receive_buffer[kSlots];
    // What arrived beyond the request text's 2048 unread bytes, as lwIP delivered it: the window stays closed by these
    // bytes until WEB TCP READ makes room for them, so the peer is held back and nothing is lost. The window bounds
    // the chain, well inside a pbuf's 16-bit length.
    pbuf* held[kSlots];
    uint32_t acknowledged[kSlots];
    uint32_t receive_length[kSlots];
    uint32_t total[kSlots];
    uint64_t last_activity[kSlots];
    bool keep_open[kSlots];
    int telnet_slot;
};

// Kept until the firmware restarts, out of the program's heap, which every RUN clears.
TcpServerState tcp_server_record;
TcpServerState* TCPstate = nullptr;
uint32_t last_generation = 0;
bool TCPreceived = false;
InterruptRoutine TCPreceiveInterrupt = nullptr;
int page_fn = 0;

bool Live(int slot)
{
    tcp_pcb* c = TCPstate->connection[slot];
    return c && c != kClosedSlot;
}

// One client's connection in a slot.
struct Connection {
    int slot;
    uint32_t generation;
};

bool Live(Connection c)
{
    return TCPstate->generation[c.slot] == c.generation && Live(c.slot);
}

// The connection that a reply to connection number slot + 1 goes to.
Connection Reply(int slot)
{
    const uint32_t answering = TCPstate->answering[slot];
    return {slot, answering ? answering : TCPstate->generation[slot]};
}

// A callback's argument: the slot in the low byte, the connection's generation above it.
void* CallbackArgument(int slot)
{
    return reinterpret_cast<void*>((static_cast<uintptr_t>(TCPstate->generation[slot]) << 8) | slot);
}

void FreeReceiveBuffer(int slot)
{
    FreeMemory(TCPstate->receive_buffer[slot]);
    TCPstate->receive_buffer[slot] = nullptr;
    TCPstate->receive_length[slot] = 0;
    if (TCPstate->held[slot])
        pbuf_free(TCPstate->held[slot]);
    TCPstate->held[slot] = nullptr;
}

// The slot that a callback serves, or -1 when its connection no longer holds it.
int SlotOf(void* arg)
{
    const auto value = reinterpret_cast<uintptr_t>(arg);
    const auto slot = static_cast<int>(value & 0xFF);
    if (!TCPstate || slot >= kSlots || TCPstate->generation[slot] != value >> 8 || !Live(slot))
        return -1;
    return slot;
}

// A connection that a stale callback reports is nobody's: it is dropped.
err_t Orphan(tcp_pcb* pcb, pbuf* p)
{
    if (p)
        pbuf_free(p);
    tcp_abort(pcb);
    return ERR_ABRT;
}

int tcp_server_close(int slot)
{
    if (slot == kNoSlot || !TCPstate)
        return 0;
    int result = 0;
    tcp_pcb* c = TCPstate->connection[slot];
    if (c && c != kClosedSlot) {
        tcp_arg(c, nullptr);
        tcp_recv(c, nullptr);
        tcp_sent(c, nullptr);
        tcp_err(c, nullptr);
        if (const err_t refused = tcp_close(c); refused != ERR_OK) {
            tcp_abort(c);
            char message[64];
            std::snprintf(message, sizeof message, "close failed %d, calling abort", refused);
            web_async_set_error(message);
            result = ERR_ABRT;
        }
    }
    TCPstate->connection[slot] = nullptr;
    FreeReceiveBuffer(slot);
    TCPstate->has_data[slot] = false;
    TCPstate->peer_closed[slot] = false;
    if (slot == TCPstate->telnet_slot)
        TCPstate->telnet_slot = kNoSlot;
    return result;
}

// The program's own close of the connection it answers: a slot that another client holds by now is left to it.
void Close(Connection c)
{
    if (TCPstate->answering[c.slot] == c.generation)
        TCPstate->answering[c.slot] = 0;
    if (TCPstate->generation[c.slot] == c.generation)
        tcp_server_close(c.slot);
}

void Received()
{
    TCPreceived = true;
    if (TCPreceiveInterrupt)
        IntSignal();
}

// Moves as much of the held bytes as the unread text has room for into it, and opens the window by as much. Without
// memory for the text everything stays held, for the next arrival or read to try again.
void TakeHeld(int slot)
{
    pbuf*& held = TCPstate->held[slot];
    if (!held || !Live(slot))
        return;
    const uint32_t unread = TCPstate->has_data[slot] ? TCPstate->receive_length[slot] : 0;
    const auto n = static_cast<u16_t>(std::min<uint32_t>(held->tot_len, kMaxUnread - unread));
    if (n == 0)
        return;
    auto* block = static_cast<uint8_t*>(GetMemoryNull(unread + n + 1));
    if (!block)
        return;
    if (unread)
        std::memcpy(block, TCPstate->receive_buffer[slot], unread);
    FreeMemory(TCPstate->receive_buffer[slot]);
    TCPstate->receive_buffer[slot] = block;
    if (pbuf_copy_partial(held, block + unread, n, 0) != n)
        KXPrintf("Warning: Netwren Internal error\r\n");
    held = pbuf_free_header(held, n);
    for (int i = 0; i < n; ++i) {
        if (block[unread + i] == 0)
            block[unread + i] = ' ';
    }
    TCPstate->receive_length[slot] = unread + n;
    TCPstate->has_data[slot] = true;
    tcp_recved(TCPstate->connection[slot], n);
    TCPstate->last_activity[slot] = time_us_64();
    Received();
}

err_t tcp_server_recv(void*, tcp_pcb* pcb, pbuf* p, err_t, int slot)
{
    if (slot < 0)
        return Orphan(pcb, p);
    if (!p) {
        // The peer has finished sending. What it sent before is a request all the same: while a program may answer
        // it, the slot stays open until the answer closes it (or the time-out does).
        if (CurrentLinePtr && (TCPstate->receive_length[slot] > 0 || TCPstate->held[slot])) {
            TCPstate->peer_closed[slot] = true;
            return ERR_OK;
        }
        tcp_server_close(slot);
        return ERR_OK;
    }
    const int n = p->tot_len;
    if (!CurrentLinePtr) {
        // Nobody is there to answer.
        Received();
        tcp_recved(pcb, static_cast<u16_t>(n));
        pbuf_free(p);
        tcp_write(pcb, kNotFound, static_cast<u16_t>(std::strlen(kNotFound)), TCP_WRITE_FLAG_COPY);
        tcp_output(pcb);
        return tcp_server_close(slot);
    }
    // Refusing the packet would not do: lwIP joins what it queued out of order to the next piece in order, and a chain
    // longer than the text's room would then be refused for ever.
    if (pbuf* held = TCPstate->held[slot])
        pbuf_cat(held, p);
    else
        TCPstate->held[slot] = p;
    TakeHeld(slot);
    return ERR_OK;
}

// One set of callbacks serves every slot: the argument names the slot and its connection's generation.
err_t Receive(void* arg, tcp_pcb* pcb, pbuf* p, err_t err)
{
    return tcp_server_recv(arg, pcb, p, err, SlotOf(arg));
}

err_t tcp_server_sent(void* arg, tcp_pcb*, u16_t length)
{
    const int slot = SlotOf(arg);
    if (slot < 0)
        return ERR_OK;
    TCPstate->last_activity[slot] = time_us_64();
    TCPstate->acknowledged[slot] += length;
    return ERR_OK;
}

err_t starttelnet(tcp_pcb* pcb, int slot);

// Frees a slot whose connection lwIP has already dropped.
void tcp_server_forget(int slot)
{
    TCPstate->connection[slot] = nullptr;
    FreeReceiveBuffer(slot);
    TCPstate->has_data[slot] = false;
    TCPstate->peer_closed[slot] = false;
    if (slot == TCPstate->telnet_slot)
        TCPstate->telnet_slot = kNoSlot;
}

// The connection is gone (reset or aborted by the stack).
void tcp_server_err(void* arg, err_t)
{
    if (const int slot = SlotOf(arg); slot >= 0)
        tcp_server_forget(slot);
}

// The telnet console: a second console on port 23, in one slot that time-outs leave alone.
uint8_t Telnetbuff[256];
int Telnetpos = 0;
int telnet_iac = 0;
int lastchar = 0;
constexpr uint8_t telnet_init_options[16] = {255, 251, 3, 255, 253, 3, 255, 251, 1, 255, 253, 34, 255, 254, 34, 0};

err_t tcp_telnet_recv(void* arg, tcp_pcb* pcb, pbuf* p, err_t)
{
    const int slot = SlotOf(arg);
    if (slot < 0)
        return Orphan(pcb, p);
    if (!p) {
        tcp_server_close(slot);
        return ERR_OK;
    }
    tcp_recved(pcb, p->tot_len);
    for (u16_t i = 0; i < p->tot_len; ++i) {
        const uint8_t c = pbuf_get_at(p, i);
        switch (telnet_iac) {
        case 0:
            if (c == 255) {
                telnet_iac = 1;
            } else if (c == 0 && lastchar == '\r') {
                lastchar = -1;
            } else {
                DeliverConsoleByte(c);
                lastchar = c;
            }
            break;
        case 1:
            if (c == 255) {
                DeliverConsoleByte(c);
                lastchar = c;
                telnet_iac = 0;
            } else if (c >= 251 && c <= 254) {
                telnet_iac = 2;
            } else {
                telnet_iac = c == 250 ? 3 : 0;
            }
            break;
        case 2:
            telnet_iac = 0;
            break;
        case 3:
            if (c == 255)
                telnet_iac = 4;
            break;
        default:
            telnet_iac = c == 240 ? 0 : 3;
            break;
        }
    }
    pbuf_free(p);
    return ERR_OK;
}

err_t tcp_telnet_sent(void* arg, tcp_pcb*, u16_t length)
{
    if (const int slot = SlotOf(arg); slot >= 0)
        TCPstate->acknowledged[slot] = length;
    return ERR_OK;
}

err_t starttelnet(tcp_pcb* pcb, int slot)
{
    TCPstate->telnet_slot = slot;
    TCPstate->keep_open[slot] = true;
    telnet_iac = 0;
    lastchar = 0;
    Telnetpos = 0;
    tcp_recv(pcb, tcp_telnet_recv);
    tcp_sent(pcb, tcp_telnet_sent);
    tcp_err(pcb, tcp_server_err);
    if (tcp_write(pcb, telnet_init_options, sizeof telnet_init_options, TCP_WRITE_FLAG_COPY) != ERR_OK) {
        tcp_server_close(slot);
        return ERR_ABRT;
    }
    tcp_output(pcb);
    return ERR_OK;
}

void FlushTelnet()
{
    const int slot = TCPstate->telnet_slot;
    if (Telnetpos > 0 && slot != kNoSlot && Live(slot)) {
        tcp_pcb* pcb = TCPstate->connection[slot];
        if (tcp_sndbuf(pcb) >= Telnetpos &&
            tcp_write(pcb, Telnetbuff, static_cast<u16_t>(Telnetpos), TCP_WRITE_FLAG_COPY) == ERR_OK)
            tcp_output(pcb);
    }
    Telnetpos = 0;
}

err_t tcp_server_accept(void*, tcp_pcb* pcb, err_t err)
{
    if (err != ERR_OK || !pcb)
        return ERR_VAL;
    const bool telnet = pcb->local_port == kTelnetPort && Option.Telnet != kTelnetOff;
    // One telnet console at a time: a new client replaces the one before.
    if (telnet && TCPstate->telnet_slot != kNoSlot)
        tcp_server_close(TCPstate->telnet_slot);
    int slot = 0;
    while (slot < kSlots && TCPstate->connection[slot])
        ++slot;
    if (slot == kSlots) {
        KXPrintf("Warning: No free connections\r\n");
        return ERR_MEM;
    }
    TCPstate->connection[slot] = pcb;
    if (++last_generation >= 1u << 24) // what fits a callback's argument beside the slot
        last_generation = 1;
    TCPstate->generation[slot] = last_generation;
    TCPstate->peer_closed[slot] = false;
    TCPstate->keep_open[slot] = false;
    TCPstate->acknowledged[slot] = TCPstate->total[slot] = 0;
    TCPstate->last_activity[slot] = time_us_64();
    tcp_arg(pcb, CallbackArgument(slot));
    if (telnet)
        return starttelnet(pcb, slot);
    tcp_recv(pcb, Receive);
    tcp_sent(pcb, tcp_server_sent);
    tcp_err(pcb, tcp_server_err);
    return ERR_OK;
}

tcp_pcb* Listen(int port)
{
    tcp_pcb* pcb = tcp_new_ip_type(IPADDR_TYPE_ANY);
    if (!pcb)
        return nullptr;
    if (tcp_bind(pcb, IP_ANY_TYPE, static_cast<u16_t>(port)) != ERR_OK) {
        if (!optionsuppressstatus)
            KXPrintf("failed to bind to port %d\n", port);
        tcp_close(pcb);
        return nullptr;
    }
    tcp_pcb* listener = tcp_listen_with_backlog(pcb, 8);
    if (!listener) {
        tcp_close(pcb);
        return nullptr;
    }
    tcp_accept(listener, tcp_server_accept);
    return listener;
}

bool tcp_server_open()
{
    const int port = Option.TCP_PORT;
    if (port && WIFIconnected)
        KXPrintf("Starting TCP server at %s on port %d\r\n", BoardIpAddress(), port);
    if (port && !TCPstate->listener && !(TCPstate->listener = Listen(port)))
        return false;
    if (Option.Telnet != kTelnetOff && !TCPstate->telnet_listener && !(TCPstate->telnet_listener = Listen(kTelnetPort)))
        return false;
    return true;
}

// Hands a piece to the stack, which keeps its own copy: the caller's buffer may go as soon as this returns. False
// when the connection has gone, before or while the piece waited for room.
bool tcp_server_send_data(Connection c, const void* data, int length)
{
    if (!Live(c))
        return false;
    const int slot = c.slot;
    tcp_pcb* const pcb = TCPstate->connection[slot];
    const uint64_t start = time_us_64();
    while (tcp_sndqueuelen(pcb) > 6 || tcp_sndbuf(pcb) < length) {
        if (time_us_64() - start > 5000000) {
            tcp_server_close(slot);
            return false;
        }
        cyw43_arch_poll();
        if (!Live(c))
            return false;
    }
    TCPstate->last_activity[slot] = time_us_64();
    if (tcp_write(pcb, data, static_cast<u16_t>(length), TCP_WRITE_FLAG_COPY) != ERR_OK) {
        tcp_server_close(slot);
        return false;
    }
    TCPstate->total[slot] += length;
    tcp_output(pcb);
    return true;
}

void SendAll(Connection c, const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t done = 0; done < length; done += kPiece) {
        if (!tcp_server_send_data(c, bytes + done, static_cast<int>(std::min<size_t>(kPiece, length - done))))
            return;
    }
}

bool checksent(int fnbr, Connection c)
{
    const int slot = c.slot;
    uint32_t seen = TCPstate->acknowledged[slot];
    uint64_t window = time_us_64();
    while (Live(c) && TCPstate->acknowledged[slot] < TCPstate->total[slot]) {
        if (TCPstate->acknowledged[slot] != seen) {
            seen = TCPstate->acknowledged[slot];
            window = time_us_64();
        } else if (time_us_64() - window > 5000000) {
            if (fnbr)
                FileClose(fnbr);
            tcp_server_close(slot);
            KXPrintf("Warning: LWIP send data timeout\r\n");
            return true;
        }
        CheckAbort();
        cyw43_arch_poll();
    }
    return false;
}

void StartTransmission(int slot)
{
    TCPstate->acknowledged[slot] = TCPstate->total[slot] = 0;
}

void RequireServer()
{
    if (!TCPstate)
        error("Server not open");
}

int ConnectionNumber(Text text)
{
    return static_cast<int>(getint(text, 1, kSlots)) - 1;
}

void TransmitCode(Text text)
{
    const Arguments args(text, 2, 3);
    if (args.size() != 2)
        error("Argument count");
    const Connection c = Reply(ConnectionNumber(args[0]));
    const int code = static_cast<int>(args.Int(1, 100, 999));
    if (Live(c)) {
        StartTransmission(c.slot);
        char reply[32];
        const int length = std::snprintf(reply, sizeof reply, "HTTP/1.0 %d\r\n\r\n", code);
        SendAll(c, reply, static_cast<size_t>(length));
        checksent(0, c);
    }
    Close(c);
}

// Opens the file for reading; 0 when it is missing or unreadable, which the request gets as a 404.
int OpenForReply(std::string_view name)
{
    const int fnbr = FindFreeFileNbr();
    bool opened = false;
    if (!CatchError([&] { opened = BasicFileOpen(name, fnbr, FileMode::Input); }) || !opened)
        return 0;
    return fnbr;
}

void NotFound(Connection c)
{
    if (Live(c)) {
        StartTransmission(c.slot);
        SendAll(c, kNotFound, std::strlen(kNotFound));
        checksent(0, c);
    }
    Close(c);
}

void TransmitFile(Text text)
{
    const Arguments args(text, 3, 5);
    if (args.size() != 3)
        error("Argument count");
    const Connection c = Reply(ConnectionNumber(args[0]));
    const std::string_view name = TempText(args.String(1));
    const std::string_view type = TempText(args.String(2));
    if (name.empty())
        error("Cannot find file");
    const int fnbr = OpenForReply(name);
    if (!fnbr)
        return NotFound(c);
    const uint32_t size = FileLength(fnbr);
    char header[384];
    const int length = std::snprintf(header, sizeof header,
                                     "HTTP/1.1 200 OK\r\nServer:Vtk\r\nConnection:close\r\nContent-type:%.*s"
                                     "\r\nContent-Length:%u\r\n\r\n",
                                     static_cast<int>(type.size()), type.data(), static_cast<unsigned>(size));
    if (Live(c)) {
        StartTransmission(c.slot);
        SendAll(c, header, static_cast<size_t>(length));
    }
    uint8_t piece[kPiece];
    for (uint32_t done = 0; done < size && Live(c);) {
        const uint32_t n = FileGetData(fnbr, piece, std::min<uint32_t>(kPiece, size - done));
        if (n == 0)
            break;
        SendAll(c, piece, n);
        done += n;
        if (checksent(fnbr, c))
            return Close(c);
    }
    if (!checksent(fnbr, c))
        FileClose(fnbr);
    Close(c);
}

// The value of one {expression} of a page, as text: in `number`, or in temporary memory for a string.
std::string_view PageField(std::string_view expression, char (&number)[40])
{
    const bool explicit_before = OptionExplicit;
    OptionExplicit = false;
    TokenBuffer tokens;
    Value value{};
    const bool ok = CatchError([&] { value = DoExpression(TokeniseExpression(expression, tokens)); });
    OptionExplicit = explicit_before;
    if (!ok)
        error("$", KXErrMsg);
    switch (value.type) {
    case kTypeFloat:
        return FloatToStr(number, value.f);
    case kTypeInteger:
        return IntToStr(number, value.i);
    case kTypeString:
        return TempText(StringView(value.s));
    default:
        return {};
    }
}

// A program's routine goes with the program, however it ended: the next one must not jump to its address.
const IoResetStep kReset{IoResetStage::Network, [] {
    TCPreceiveInterrupt = nullptr;
    TCPreceived = false;
}};

void ClosePage()
{
    if (page_fn && IsFileOpen(page_fn))
        FileClose(page_fn);
    page_fn = 0;
}

void TransmitPage(Text text)
{
    const Arguments args(text, 2, 5);
    if (args.size() != 2 && args.size() != 3)
        error("Argument count");
    const Connection c = Reply(ConnectionNumber(args[0]));
    const std::string_view name = TempText(args.String(1));
    if (name.empty())
        error("Cannot find file");
    const int64_t extra = args.Has(2) ? args.Int(2, 0, kEdition.heap_size) : 4096;
    ClosePage();
    const int fnbr = OpenForReply(name);
    if (!fnbr)
        return NotFound(c);
    page_fn = fnbr;
    const size_t capacity = FileLength(fnbr) + static_cast<size_t>(extra);
    const auto fail = [](const char* message) {
        ClosePage();
        error("$", message);
    };
    // The page is built in temporary memory, as a board builds it: no owning string may stand in a frame that an
    // error leaves by a long jump. A field may pass the capacity before the check catches it, and the end follows.
    constexpr size_t kLongestField = 255;
    constexpr std::string_view kEnd = "\r\n\r\n";
    char* const page = static_cast<char*>(GetTempMemory(capacity + kLongestField + kEnd.size() + 1));
    size_t length = 0;
    const auto append = [&](std::string_view piece) {
        piece = piece.substr(0, kLongestField);
        piece.copy(page + length, piece.size());
        length += piece.size();
    };
    while (!FileEOF(fnbr)) {
        const uint8_t c = FileGetChar(fnbr);
        if (c == 26)
            continue;
        if (c != '{') {
            page[length++] = static_cast<char>(c);
        } else {
            char expression[256];
            size_t expression_length = 0;
            bool closed = false;
            bool escaped = false;
            while (!FileEOF(fnbr)) {
                const uint8_t e = FileGetChar(fnbr);
                if (e == '{' && expression_length == 0) {
                    closed = escaped = true;
                    break;
                }
                if (e == '}') {
                    closed = true;
                    break;
                }
                expression[expression_length++] = static_cast<char>(e);
                if (expression_length > 253)
                    fail("Expression too long in page");
            }
            if (!closed)
                fail("Missing } in page");
            if (escaped) {
                page[length++] = '{';
            } else {
                std::string_view field;
                char number[40];
                if (!CatchError([&] { field = PageField({expression, expression_length}, number); })) {
                    ClosePage();
                    error("$", KXErrMsg);
                }
                append(field);
            }
        }
        if (length > capacity)
            fail("Page too large for its buffer");
    }
    ClosePage();
    append(kEnd);
    char header[160];
    const int header_length = std::snprintf(header, sizeof header,
                                            "HTTP/1.1 200 OK\r\nServer:Vtk\r\nConnection:close\r\n"
                                            "Content-type:text/html\r\nContent-Length:%zu\r\n\r\n",
                                            length);
    if (Live(c)) {
        StartTransmission(c.slot);
        SendAll(c, header, static_cast<size_t>(header_length));
        SendAll(c, page, length);
        checksent(0, c);
    }
    Close(c);
}

void cmd_transmit(Text text)
{
    RequireServer();
    if (Text rest = checkstring(text, "CODE"))
        return TransmitCode(rest);
    if (Text rest = checkstring(text, "FILE"))
        return TransmitFile(rest);
    if (Text rest = checkstring(text, "PAGE"))
        return TransmitPage(rest);
    error("Invalid option");
}

void TcpRead(Text text)
{
    RequireServer();
    const Arguments args(text, 3);
    if (args.items() != 3)
        SyntaxError();
    const int slot = ConnectionNumber(args[0]);
    const IntegerArray array = parseintegerarray(args[1], {.argument = 2});
    const int64_t capacity = (array.count - 1) * 8;
    array[0] = 0;
    TakeHeld(slot); // what memory was short for before
    if (!TCPstate->has_data[slot]) {
        std::memset(array.data(), 0, array.count * sizeof(int64_t));
        return;
    }
    if (TCPstate->receive_length[slot] > capacity)
        error("array too small");
    std::memcpy(array.data() + 1, TCPstate->receive_buffer[slot], TCPstate->receive_length[slot]);
    array[0] = TCPstate->receive_length[slot];
    TCPstate->has_data[slot] = false;
    TCPstate->answering[slot] = TCPstate->generation[slot];
    TakeHeld(slot); // the next piece, ready for the next read
}

void TcpSend(Text text)
{
    RequireServer();
    const Arguments args(text, 3);
    if (args.items() != 3)
        error("Argument count");
    const Connection c = Reply(ConnectionNumber(args[0]));
    const IntegerArray array = parseintegerarray(args[1], {.argument = 2});
    const int64_t count = array[0];
    if (count < 0 || count > (array.count - 1) * 8)
        error("Number out of bounds");
    if (!Live(c))
        return;
    StartTransmission(c.slot);
    SendAll(c, array.data() + 1, static_cast<size_t>(count));
    checksent(0, c);
}

// TCP INTERRUPT routine | 0
void TcpInterrupt(Text text)
{
    const Arguments args(text, 1);
    if (args.size() != 1 || !args.Has(0))
        SyntaxError();
    const Text target = args[0];
    TCPreceiveInterrupt = (*target == '0' && !target[1]) ? nullptr : GetIntAddress(target);
    TCPreceived = false;
}

// TCP CLOSE connection
void TcpClose(Text text)
{
    RequireServer();
    Close(Reply(ConnectionNumber(text)));
    web_async_check_error();
}

} // namespace

void open_tcp_server()
{
    if (!TCPstate) {
        TCPstate = &tcp_server_record;
        TCPstate->telnet_slot = kNoSlot;
    }
    if (!tcp_server_open())
        KXPrintf("Failed to create TCP server\r\n");
}

void TcpServerTimeouts()
{
    if (!TCPstate)
        return;
    const uint64_t now = time_us_64();
    const uint64_t limit = static_cast<uint64_t>(Option.ServerResponceTime) * 1000;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (TCPstate->keep_open[slot] || !TCPstate->connection[slot])
            continue;
        const uint64_t idle = now - TCPstate->last_activity[slot];
        if (TCPstate->connection[slot] == kClosedSlot) {
            if (idle > limit + 20000000)
                TCPstate->connection[slot] = nullptr;
        } else if (idle > limit) {
            // A peer that has finished sending cannot make a late request, so its slot is not held back; and one
            // whose request the program took left nothing unanswered that it still waits for.
            const bool peer_closed = TCPstate->peer_closed[slot];
            const bool unanswered = TCPstate->has_data[slot] || TCPstate->held[slot] ||
                                    (TCPstate->receive_length[slot] && !peer_closed);
            tcp_server_close(slot);
            if (peer_closed && !unanswered)
                continue;
            if (unanswered) {
                char message[64];
                std::snprintf(message, sizeof message, "No response to request from connection no. %d", slot + 1);
                web_async_set_error(message);
            } else {
                TCPstate->connection[slot] = kClosedSlot;
                TCPstate->last_activity[slot] = now;
            }
        }
    }
}

// Every slot but the telnet one: a program's start and end leave no request behind.
void CloseServerConnections()
{
    if (!TCPstate)
        return;
    for (int slot = 0; slot < kSlots; ++slot) {
        TCPstate->answering[slot] = 0;
        if (slot != TCPstate->telnet_slot)
            tcp_server_close(slot);
    }
}

bool TelnetOpen()
{
    return TCPstate && TCPstate->telnet_slot != kNoSlot && Live(TCPstate->telnet_slot);
}

void TelnetOutput(int c, bool)
{
    if (!TelnetOpen() || !WIFIconnected)
        return;
    if (c < 0) {
        if (Telnetpos > 0)
            FlushTelnet();
        return;
    }
    Telnetbuff[Telnetpos++] = static_cast<uint8_t>(c);
    if (c == 255)
        Telnetbuff[Telnetpos++] = 255;
    else if (c == '\r')
        Telnetbuff[Telnetpos++] = 0;
    if (Telnetpos > 251)
        FlushTelnet();
}

InterruptRoutine TcpInterruptDue()
{
    return TakeFlaggedRoutine(TCPreceiveInterrupt, TCPreceived);
}

bool cmd_tcpserver(Text text)
{
    static constexpr Subcommand kForms[] = {
        {"TCP INTERRUPT", TcpInterrupt}, {"TCP CLOSE", TcpClose}, {"TRANSMIT", cmd_transmit},
        {"TCP READ", TcpRead},           {"TCP SEND", TcpSend},
    };
    return TrySubcommand(text, kForms);
}

} // namespace fw
