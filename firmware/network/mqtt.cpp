// WEB MQTT: one connection with a broker, over TCP or, on port 8883, TLS. The last message's topic and payload are
// KX.TOPIC$ and KX.MESSAGE$, and an interrupt routine may run when one is complete.

#include "firmware/network/mqtt.h"

#include "firmware/network/mqtt_reader.h"
#include "firmware/network/name_lookup.h"
#include "firmware/network/network.h"
#include "firmware/network/radio/cyw43.h"
#include "firmware/network/tcp_client.h"
#include "firmware/network/tls_peer.h"
#include "firmware/network/web_connection.h"

#include "firmware/devices/pins/external_io.h"

#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/subcommands.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/sdk/system.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"
#include "firmware/system/time/timers.h"

#include "lwip/altcp_tls.h"
#include "lwip/apps/mqtt.h"
#include "lwip/apps/mqtt_priv.h"
#include "lwip/dns.h"
#include "lwip/ip4_addr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

namespace fw {

namespace {

constexpr int kTlsPort = 8883;
constexpr int kNoReply = 255;
constexpr uint8_t kConnected = 3; // lwIP's MQTT_CONNECTED

mqtt_client_t* mqtt_client = nullptr;
mqtt_connect_client_info_t mqtt_client_info;
char client_id[64];
// lwIP keeps pointers to them for as long as the client lives.
constinit char user[256] = {}, password[256] = {};
int connection_status = kNoReply;
bool over_tls = false;
TlsPeerCheck broker_check; // for as long as the connection over TLS stands

struct {
    bool acknowledged;
    uint8_t result;
} mqtt_subs;

int mqtt_msglen = 0;
bool MQTTComplete = false;
InterruptRoutine MQTTInterrupt = nullptr;

// The broker's packets pass the reader before lwIP's client sees them (see mqtt_reader.h).
constinit BrokerReader broker_reader;
altcp_connected_fn lwip_connected = nullptr;
altcp_recv_fn lwip_receive = nullptr;
altcp_err_fn lwip_error = nullptr;
const char* tls_refusal = nullptr; // why the broker's TLS handshake failed, while CONNECT waits

enum class Handed { On, Closed, Aborted };

// lwIP's client takes one whole packet, and may let the connection go; the stack may have no buffer to hand it in.
Handed HandOn(mqtt_client_t& client, altcp_pcb* pcb, std::span<const uint8_t> packet)
{
    pbuf* whole =
        pbuf_alloc_reference(const_cast<uint8_t*>(packet.data()), static_cast<u16_t>(packet.size()), PBUF_REF);
    if (!whole) {
        altcp_abort(pcb);
        return Handed::Aborted;
    }
    lwip_receive(&client, pcb, whole, ERR_OK);
    return client.conn == pcb ? Handed::On : Handed::Closed;
}

err_t ReceiveFromBroker(void* arg, altcp_pcb* pcb, pbuf* p, err_t err)
{
    if (!p || err != ERR_OK)
        return lwip_receive(arg, pcb, p, err);
    auto& client = *static_cast<mqtt_client_t*>(arg);
    bool malformed = false;
    Handed handed = Handed::On;
    for (const pbuf* piece = p; piece && !malformed && handed == Handed::On; piece = piece->next) {
        std::span<const uint8_t> bytes(static_cast<const uint8_t*>(piece->payload), piece->len);
        while (!bytes.empty() && !malformed && handed == Handed::On) {
            const BrokerReader::Result result = broker_reader.Read(bytes);
            malformed = result == BrokerReader::Result::Malformed;
            if (result == BrokerReader::Result::Packet)
                handed = HandOn(client, pcb, broker_reader.Packet());
        }
    }
    pbuf_free(p);
    if (handed == Handed::Closed) // as lwIP's client answers when it closes in its own receiver
        return ERR_OK;
    if (handed == Handed::Aborted)
        return ERR_ABRT;
    if (malformed) {
        altcp_abort(pcb);
        return ERR_ABRT;
    }
    // lwIP's client acknowledged the packets that it was handed; the rest of what came is acknowledged here.
    for (uint32_t read = broker_reader.TakeUnaccounted(); read > 0;) {
        const u16_t piece = static_cast<u16_t>(std::min<uint32_t>(read, 0xFFFF));
        altcp_recved(pcb, piece);
        read -= piece;
    }
    // The broker is alive while a long packet is still on its way.
    client.server_watchdog = 0;
    return ERR_OK;
}

// The client sets its receiver once the connection stands; the reader goes in front of it then.
err_t ConnectedToBroker(void* arg, altcp_pcb* pcb, err_t err)
{
    const err_t result = lwip_connected(arg, pcb, err);
    if (result == ERR_OK && pcb->recv && pcb->recv != ReceiveFromBroker) {
        lwip_receive = pcb->recv;
        broker_reader = {};
        pcb->recv = ReceiveFromBroker;
    }
    return result;
}

// The connection is gone; over TLS its handshake's state still stands while this runs, so it can say why.
void BrokerConnectionFailed(void* arg, err_t err)
{
    auto& client = *static_cast<mqtt_client_t*>(arg);
    if (over_tls && client.conn && client.conn_state != kConnected)
        tls_refusal = TlsRefusal(client.conn, broker_check);
    lwip_error(arg, err);
}

const char* StatusText(int status)
{
    switch (status) {
    case 0: return "ok";
    case 1: return "bad proto ver";
    case 2: return "bad client id";
    case 3: return "server unavail";
    case 4: return "bad user/pass";
    case 5: return "not authorized";
    case 255: return "no reply";
    case 256: return "disconnected";
    case 257: return "tcp/tls timeout";
    default: return "unknown";
    }
}

void mqtt_connection_cb(mqtt_client_t*, void*, mqtt_connection_status_t status)
{
    connection_status = status;
}

void mqtt_incoming_publish_cb(void*, const char* topic, u32_t)
{
    const size_t length = std::min<size_t>(std::strlen(topic), 255);
    std::memset(topicbuff, 0, sizeof topicbuff);
    topicbuff[0] = static_cast<uint8_t>(length);
    std::memcpy(topicbuff + 1, topic, length);
    std::memset(messagebuff, 0, sizeof messagebuff);
    mqtt_msglen = 0;
}

void mqtt_incoming_data_cb(void*, const u8_t* data, u16_t length, u8_t flags)
{
    const int room = 255 - mqtt_msglen;
    const int taken = std::min<int>(room, length);
    if (taken > 0) {
        std::memcpy(messagebuff + 1 + mqtt_msglen, data, taken);
        mqtt_msglen += taken;
        messagebuff[0] = static_cast<uint8_t>(mqtt_msglen);
    }
    if (flags & MQTT_DATA_FLAG_LAST) {
        MQTTComplete = true;
        if (MQTTInterrupt)
            IntSignal();
    }
}

void mqtt_request_cb(void*, err_t) {}

void mqtt_submessage_cb(void*, err_t result)
{
    mqtt_subs.acknowledged = true;
    mqtt_subs.result = result == ERR_OK ? 0 : 1;
}

void FreeClient()
{
    if (!mqtt_client)
        return;
    mqtt_disconnect(mqtt_client);
    mqtt_client_free(mqtt_client);
    mqtt_client = nullptr;
    over_tls = false;
}

[[noreturn]] void mqtt_result(err_t err)
{
    if (err == ERR_CONN || !mqtt_client) {
        FreeClient();
        error("MQTT not connected");
    }
    if (err == ERR_MEM)
        error("MQTT busy: no answer from the broker");
    error("MQTT error %", err);
}

void PollUntil(bool (*done)())
{
    while (!done() && Timer4) {
        cyw43_arch_poll();
        CheckAbort();
    }
}

void mqtt_example_init(const ip_addr_t& address, int port, const char* name)
{
    mqtt_client = mqtt_client_new();
    if (!mqtt_client)
        error("MQTT: client_new failed (out of memory)");
    if (!optionsuppressstatus)
        KXPrintf("Connecting to %s port %u%s\r\n", ipaddr_ntoa(&address), port, over_tls ? " (TLS)" : "");
    connection_status = kNoReply;
    const err_t err = mqtt_client_connect(mqtt_client, &address, static_cast<u16_t>(port), mqtt_connection_cb, nullptr,
                                          &mqtt_client_info);
    if (err != ERR_OK) {
        FreeClient();
        char message[48];
        std::snprintf(message, sizeof message, "MQTT: client_connect returned %d", err);
        error("$", message);
    }
    if (mqtt_client->conn) {
        lwip_connected = mqtt_client->conn->connected;
        mqtt_client->conn->connected = ConnectedToBroker;
        lwip_error = mqtt_client->conn->err;
        mqtt_client->conn->err = BrokerConnectionFailed;
    }
    tls_refusal = nullptr;
    // A broker must prove the name or address that the program gave, or any certificate from the CA would do.
    if (over_tls && mqtt_client->conn)
        TlsExpectPeer(mqtt_client->conn, name, address, broker_check);
    Timer4 = 5000;
    PollUntil([] { return !mqtt_client || mqtt_client->conn_state == kConnected || connection_status != kNoReply; });
    if (mqtt_client && mqtt_client->conn_state != kConnected && connection_status == 0) {
        PollUntil([] { return !mqtt_client || mqtt_client->conn_state == kConnected; });
    }
    if (mqtt_client && mqtt_client->conn_state == kConnected) {
        if (!optionsuppressstatus)
            KXPrintf("Connected\r\n");
        // Connecting zeroes the client, so the message callbacks go in afterwards.
        mqtt_set_inpub_callback(mqtt_client, mqtt_incoming_publish_cb, mqtt_incoming_data_cb, nullptr);
        return;
    }
    char message[kErrorMessageSize];
    std::snprintf(message, sizeof message, "MQTT fail: %s, phase p%d%s%s", StatusText(connection_status),
                  mqtt_client ? mqtt_client->conn_state : 0, tls_refusal ? ": " : "", tls_refusal ? tls_refusal : "");
    FreeClient();
    error("$", message);
}

void Connect(Text text)
{
    if (mqtt_client)
        error("Already connected");
    const Arguments args(text, 9);
    if (args.size() != 4 && args.size() != 5)
        SyntaxError();
    const char* const address = args.CString(0);
    const int port = static_cast<int>(args.Int(1, 1, 65535));
    user[args.String(2).copy(user, sizeof user - 1)] = 0;
    password[args.String(3).copy(password, sizeof password - 1)] = 0;
    over_tls = port == kTlsPort;
    mqtt_client_info = {};
    if (over_tls) {
        mqtt_client_info.tls_config = corvalis_tls_get_client_config();
        if (!mqtt_client_info.tls_config)
            error("failed to create TLS config");
    }
    MQTTInterrupt = nullptr;
    if (args.Has(4)) {
        MQTTInterrupt = GetIntAddress(args[4]);
        IntSignal();
    }
    MQTTComplete = false;
    char id[40];
    zedu_get_unique_board_id_string(id, sizeof id);
    std::snprintf(client_id, sizeof client_id, "Netwren%s%llx", id, static_cast<unsigned long long>(time_us_64()));
    mqtt_client_info.client_id = client_id;
    mqtt_client_info.client_user = *user ? user : nullptr;
    mqtt_client_info.client_pass = *password ? password : nullptr;
    mqtt_client_info.keep_alive = 100;
    const ip_addr_t broker =
        ResolveAddress(address, 5000, "Failed to convert web address", "Failed to convert web address");
    const char* const name = IsDottedAddress(address) ? "" : address;
    if (*name && !optionsuppressstatus)
        KXPrintf("tcp address %s\r\n", ipaddr_ntoa(&broker));
    mqtt_example_init(broker, port, name);
}

// The length of a packet whose body has `body` bytes (a program's packets stay below 16384).
size_t PacketLength(size_t body)
{
    return 1 + (body < 128 ? 1 : 2) + body;
}

// lwIP's output ring cannot tell a full ring from an empty one, so a packet that fills it exactly is never sent. What a
// program sends leaves room, some of it for the acknowledgements and pings that lwIP adds of its own; until then the
// client is as busy as when lwIP finds no room.
bool OutputHasRoom(size_t packet)
{
    constexpr size_t kKeptFree = 32;
    const mqtt_ringbuf_t& ring = mqtt_client->output;
    const size_t used = (ring.put + MQTT_OUTPUT_RINGBUF_SIZE - ring.get) % MQTT_OUTPUT_RINGBUF_SIZE;
    return packet + kKeptFree <= MQTT_OUTPUT_RINGBUF_SIZE - used;
}

template <typename Request>
void Retry(Request request)
{
    Timer4 = 2000;
    for (;;) {
        if (!mqtt_client)
            mqtt_result(ERR_CONN);
        const err_t err = request();
        if (err == ERR_OK)
            return;
        if (err != ERR_MEM || !Timer4)
            mqtt_result(err);
        cyw43_arch_poll();
        CheckAbort();
    }
}

void Publish(Text text)
{
    const Arguments args(text, 7);
    if (args.size() < 2)
        SyntaxError();
    const std::string_view topic = TempText(args.String(0));
    const std::string_view message = TempText(args.String(1));
    const int qos = static_cast<int>(args.Int(2, 0, 2, 1));
    const int retain = static_cast<int>(args.Int(3, 0, 1, 1));
    if (!mqtt_client)
        error("MQTT not connected");
    if (topic.size() + message.size() + (qos ? 4 : 2) > 253)
        error("MQTT topic and message too long");
    const size_t packet = PacketLength(2 + topic.size() + (qos ? 2 : 0) + message.size());
    Retry([&] {
        if (!OutputHasRoom(packet))
            return static_cast<err_t>(ERR_MEM);
        return mqtt_publish(mqtt_client, topic.data(), message.data(), static_cast<u16_t>(message.size()),
                            static_cast<u8_t>(qos), static_cast<u8_t>(retain), mqtt_request_cb, nullptr);
    });
}

void SubUnsub(Text text, bool subscribe)
{
    const Arguments args(text, 3);
    if (args.size() < 1 || !args.Has(0))
        SyntaxError();
    const char* const topic = args.CString(0);
    const int qos = subscribe ? static_cast<int>(args.Int(1, 0, 2, 0)) : 0;
    if (!mqtt_client)
        error("MQTT not connected");
    mqtt_subs = {};
    const size_t packet = PacketLength(2 + 2 + std::strlen(topic) + (subscribe ? 1 : 0));
    Retry([&] {
        if (!OutputHasRoom(packet))
            return static_cast<err_t>(ERR_MEM);
        return mqtt_sub_unsub(mqtt_client, topic, static_cast<u8_t>(qos), mqtt_submessage_cb, nullptr,
                              subscribe ? 1 : 0);
    });
    Timer4 = 4000;
    PollUntil([] { return mqtt_subs.acknowledged; });
    if (!mqtt_subs.acknowledged || (subscribe && mqtt_subs.result != 0))
        error(subscribe ? "Failed to subscribe to $" : "Failed to unsubscribe to $", topic);
}

// The MQTT client's memory may be the C library's (over TLS): a reboot must not forget it.
const LifecycleHook kCloseMqtt{Lifecycle::PowerOff, [] { FreeClient(); }};

// The connection, its subscriptions and the routine that they call end with the program that made them.
const IoResetStep kReset{IoResetStage::Network, [] {
    FreeClient();
    MQTTInterrupt = nullptr;
    MQTTComplete = false;
}};

} // namespace

bool MqttTlsOpen()
{
    return mqtt_client && over_tls;
}

void closeMQTT()
{
    FreeClient();
}

InterruptRoutine MqttInterruptDue()
{
    return TakeFlaggedRoutine(MQTTInterrupt, MQTTComplete);
}

bool cmd_mqtt(Text text)
{
    static constexpr Subcommand kForms[] = {
        {"MQTT CONNECT", Connect},
        {"MQTT PUBLISH", Publish},
        {"MQTT SUBSCRIBE", [](Text rest) { SubUnsub(rest, true); }},
        {"MQTT UNSUBSCRIBE", [](Text rest) { SubUnsub(rest, false); }},
        {"MQTT CLOSE", [](Text) { FreeClient(); }},
    };
    return TrySubcommand(text, kForms);
}

} // namespace fw
