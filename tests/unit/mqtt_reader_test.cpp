/*
 * Builds MQTT byte streams, feeds them to a BrokerReader in pieces and compares what it hands on.
 * Packet and Publish encode the messages, ABrokersWords pairs each one with the form expected from
 * the reader, and Read plays a stream with given cuts. Besides the packets, the byte count has to
 * add up, so that shortened messages still account for all of the stream. Malformed streams must
 * be refused however they are cut.
 */
#include "firmware/network/mqtt_reader.h"

#include <gmock/gmock.h>

#include <random>
#include <string>
#include <vector>

namespace fw {
namespace {

using namespace std::string_literals;

// The remaining length goes out seven bits at a time, lowest first, with the top bit set while
// more follow: 300 becomes 0xAC 0x02. The test for the end comes after the append, so an empty
// body still gets its one zero byte.
std::string Packet(uint8_t type, const std::string& body)
{
    std::string packet(1, static_cast<char>(type));
    for (size_t left = body.size();;) {
        const uint8_t digit = left & 0x7F;
        left >>= 7;
        packet += static_cast<char>(digit | (left ? 0x80 : 0));
        if (!left)
            break;
    }
    return packet + body;
}

// The packet id is present only above QoS 0, and the QoS sits in bits 1 and 2 of the first byte,
// so QoS 2 gives 0x34.
std::string Publish(const std::string& topic, const std::string& payload, int qos = 0, int id = 1)
{
    std::string body{static_cast<char>(topic.size() >> 8), static_cast<char>(topic.size() & 0xFF)};
    body += topic;
    if (qos)
        body += {static_cast<char>(id >> 8), static_cast<char>(id & 0xFF)};
    return Packet(static_cast<uint8_t>(0x30 | qos << 1), body + payload);
}

// Neighbouring letters differ and the seed shifts the text, so a lost byte or a topic mixed up
// with a payload shows in the comparison.
std::string Pattern(size_t length, int seed)
{
    std::string text(length, ' ');
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
    return text;
}

struct Outcome {
    std::vector<std::string> packets;
    size_t accounted = 0; // bytes that the packets handed on stand for, with those that no packet does
    bool malformed = false;
};

// Each cut is the offset at which one piece ends and the next begins; the last piece runs to the
// end of the stream. The reader advances the span itself, and one piece may yield several packets.
Outcome Read(const std::string& stream, const std::vector<size_t>& cuts)
{
    BrokerReader reader;
    Outcome outcome;
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size() && !outcome.malformed; ++i) {
        const size_t to = i < cuts.size() ? cuts[i] : stream.size();
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(stream.data()) + from, to - from);
        while (!bytes.empty()) {
            const BrokerReader::Result result = reader.Read(bytes);
            if (result == BrokerReader::Result::Malformed) {
                outcome.malformed = true;
                break;
            }
            if (result == BrokerReader::Result::Packet) {
                const auto packet = reader.Packet();
                outcome.packets.emplace_back(reinterpret_cast<const char*>(packet.data()), packet.size());
                outcome.accounted += packet.size();
            }
        }
        // Taken after each piece, since bytes dropped from a long message belong to no packet's
        // size.
        outcome.accounted += reader.TakeUnaccounted();
        from = to;
    }
    return outcome;
}

// What a broker says to a board that subscribes, with messages whose topic or payload is longer than the board keeps.
struct Conversation {
    std::string stream;
    std::vector<std::string> handed_on;

    void Add(const std::string& packet, const std::string& as_handed_on)
    {
        stream += packet;
        handed_on.push_back(as_handed_on);
    }
    void Add(const std::string& packet) { Add(packet, packet); }
};

Conversation ABrokersWords()
{
    Conversation c;
    // The s suffix keeps the zero bytes, at which a conversion from a plain literal would stop.
    c.Add("\x20\x02\x00\x00"s);
    c.Add("\x90\x03\x00\x01\x00"s);
    c.Add(Publish("t/a", "m1"));
    c.Add(Publish("home/kitchen/temp", "21.5", 1, 7));
    c.Add(Publish("", "", 0));
    // Topic and payload are each cut to 255 bytes and the lengths rewritten: 607 bytes arrive and
    // 517 are handed on, so 90 must be reported as unaccounted.
    c.Add(Publish(Pattern(300, 1), Pattern(300, 2), 2, 0x1234), Publish(Pattern(255, 1), Pattern(255, 2), 2, 0x1234));
    c.Add("\xd0\x00"s);
    c.Add(Publish(Pattern(254, 3), Pattern(20000, 4), 1, 9), Publish(Pattern(254, 3), Pattern(255, 4), 1, 9));
    c.Add(Packet(0x90, "\x00\x02"s + std::string(40, '\x01')), Packet(0x90, "\x00\x02"s + std::string(6, '\x01')));
    c.Add("\x40\x02\x00\x05"s);
    return c;
}

TEST(BrokerReader, HandsOnEveryPacketWholeWhereverTheStreamIsCut)
{
    const Conversation c = ABrokersWords();
    const auto expect_whole = [&](const Outcome& outcome, const std::string& how) {
        EXPECT_FALSE(outcome.malformed) << how;
        EXPECT_EQ(outcome.packets, c.handed_on) << how;
        EXPECT_EQ(outcome.accounted, c.stream.size()) << how;
    };
    expect_whole(Read(c.stream, {}), "whole");
    // The first seven packets end at byte 658, so every cut within them is tried; the 20000-byte
    // message after them is only sampled.
    for (size_t cut = 1; cut < c.stream.size(); cut += cut < 700 ? 1 : 97)
        expect_whole(Read(c.stream, {cut}), "cut at " + std::to_string(cut));
    std::vector<size_t> every_byte;
    for (size_t at = 1; at < c.stream.size(); ++at)
        every_byte.push_back(at);
    expect_whole(Read(c.stream, every_byte), "byte by byte");
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        std::vector<size_t> cuts;
        for (size_t at = 0; (at += 1 + random() % 600) < c.stream.size();)
            cuts.push_back(at);
        expect_whole(Read(c.stream, cuts), "round " + std::to_string(round));
    }
}

TEST(BrokerReader, RefusesWhatIsNotMqtt)
{
    const std::string kCases[] = {
        "\x20\xff\xff\xff\xff\x01"s,     // a remaining length of five bytes
        "\x30\x00"s,                     // a PUBLISH without its topic's length
        "\x30\x01\x00"s,                 // ... or with half of it
        "\x30\x04\x00\x05\x61\x62"s,     // a topic longer than the packet
        "\x32\x05\x00\x03\x61\x62\x63"s, // QoS 1 without its packet id
    };
    for (const std::string& stream : kCases) {
        EXPECT_TRUE(Read(stream, {}).malformed) << testing::PrintToString(stream);
        // Further bytes after the bad packet, and a cut behind its first byte, must not hide the
        // error.
        EXPECT_TRUE(Read(stream + Publish("t", "x"), {1}).malformed) << testing::PrintToString(stream);
    }
    EXPECT_FALSE(Read("\x20\xff\xff\xff\x7f"s, {}).malformed) << "four length bytes are allowed";
}

} // namespace
} // namespace fw
