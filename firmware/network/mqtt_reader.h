// The broker's side of an MQTT connection, read from a stream that TCP may cut anywhere. lwIP's MQTT client parses
// a packet correctly only when it arrives in one piece and its topic fits the client's 300-byte buffer, so each
// packet is gathered here and handed on whole, once its last byte has come, in a form that always fits: a PUBLISH
// keeps the first 255 characters of its topic and the first 255 bytes of its payload (all that the board keeps of a
// message), any other packet the first bytes of its body; lengths are written anew to match. What is dropped is never
// held, so a message of any size passes. Plain data: one reader a connection, on the thread that receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fw {

class BrokerReader {
public:
    static constexpr size_t kMostKept = 255; // of a topic, and of a payload
    static constexpr size_t kMostBody = 8;   // of any other packet: the broker's longest to the board is 4 bytes
    static constexpr size_t kLongestBody = 2 + kMostKept + 2 + kMostKept; // topic length, topic, packet id, payload

    enum class Result {
        More,      // every byte was read and no packet is complete yet
        Packet,    // a packet is complete: Packet() holds it, and the bytes after it are still to be read
        Malformed, // not MQTT: a remaining length of more than four bytes, or a PUBLISH too short for its header
    };

    // Reads from the front of `bytes` up to the end of the next complete packet, and takes what it read off them.
    Result Read(std::span<const uint8_t>& bytes);

    // The packet that the last Read completed, in the form that it is handed on.
    std::span<const uint8_t> Packet() const { return {packet_ + packet_start_, packet_end_ - packet_start_}; }

    // Bytes read that no packet handed on stands for: what was dropped, and what shorter lengths saved. Each byte of
    // the stream counts once, either here or in the length of a packet that was handed on.
    uint32_t TakeUnaccounted();

private:
    enum class Stage : uint8_t { Type, Length, TopicHigh, TopicLow, Topic, IdHigh, IdLow, Payload, Body };
    static constexpr size_t kHeaderRoom = 3; // type and up to two length bytes, in front of the body
    static_assert(kLongestBody < 128 * 128, "two length bytes hold any body that is handed on");
    static constexpr int kMostLengthBytes = 4;

    bool IsPublish() const { return (type_ >> 4) == 3; }
    bool HasPacketId() const { return (type_ & 0x06) != 0; }
    void KeepUpTo(uint32_t most, uint32_t& kept, uint8_t byte);
    Result Step(uint8_t byte);
    Result BodyByte(uint8_t byte);
    Result Finish();

    Stage stage_ = Stage::Type;
    uint8_t type_ = 0;
    int length_bytes_ = 0;
    uint32_t left_ = 0; // of the body still to come
    uint32_t original_ = 0;
    uint32_t dropped_ = 0; // of this packet, already counted as unaccounted
    uint32_t topic_left_ = 0;
    uint32_t topic_kept_ = 0;
    uint32_t payload_kept_ = 0;
    uint32_t body_kept_ = 0; // of a packet other than PUBLISH
    uint32_t unaccounted_ = 0;
    size_t packet_start_ = 0;
    size_t packet_end_ = kHeaderRoom;
    uint8_t packet_[kHeaderRoom + kLongestBody] = {};
};

} // namespace fw
