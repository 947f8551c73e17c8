#include "firmware/network/mqtt_reader.h"

namespace fw {

BrokerReader::Result BrokerReader::Read(std::span<const uint8_t>& bytes)
{
    while (!bytes.empty()) {
        const uint8_t byte = bytes.front();
        bytes = bytes.subspan(1);
        if (const Result result = Step(byte); result != Result::More)
            return result;
    }
    return Result::More;
}

uint32_t BrokerReader::TakeUnaccounted()
{
    const uint32_t count = unaccounted_;
    unaccounted_ = 0;
    return count;
}

BrokerReader::Result BrokerReader::Step(uint8_t byte)
{
    switch (stage_) {
    case Stage::Type:
        type_ = byte;
        length_bytes_ = 0;
        left_ = 0;
        dropped_ = 0;
        topic_kept_ = 0;
        payload_kept_ = 0;
        body_kept_ = 0;
        packet_end_ = kHeaderRoom;
        stage_ = Stage::Length;
        return Result::More;
    case Stage::Length:
        left_ |= static_cast<uint32_t>(byte & 0x7F) << (7 * length_bytes_);
        if (byte & 0x80)
            return ++length_bytes_ == kMostLengthBytes ? Result::Malformed : Result::More;
        original_ = 1 + ++length_bytes_ + left_;
        if (left_ == 0)
            return IsPublish() ? Result::Malformed : Finish();
        stage_ = IsPublish() ? Stage::TopicHigh : Stage::Body;
        return Result::More;
    default:
        --left_;
        if (const Result result = BodyByte(byte); result != Result::More)
            return result;
        return left_ == 0 ? Finish() : Result::More;
    }
}

// The body's byte that has just been taken off `left_`.
BrokerReader::Result BrokerReader::BodyByte(uint8_t byte)
{
    switch (stage_) {
    case Stage::TopicHigh:
        topic_left_ = static_cast<uint32_t>(byte) << 8;
        packet_end_ += 2; // the topic's length is written when it is known
        stage_ = Stage::TopicLow;
        return left_ == 0 ? Result::Malformed : Result::More;
    case Stage::TopicLow:
        topic_left_ |= byte;
        // lwIP's client asks for the whole topic and the packet id, and so does the protocol.
        if (topic_left_ + (HasPacketId() ? 2 : 0) > left_)
            return Result::Malformed;
        stage_ = topic_left_ ? Stage::Topic : HasPacketId() ? Stage::IdHigh : Stage::Payload;
        return Result::More;
    case Stage::Topic:
        KeepUpTo(kMostKept, topic_kept_, byte);
        if (--topic_left_ == 0)
            stage_ = HasPacketId() ? Stage::IdHigh : Stage::Payload;
        return Result::More;
    case Stage::IdHigh:
        packet_[packet_end_++] = byte;
        stage_ = Stage::IdLow;
        return Result::More;
    case Stage::IdLow:
        packet_[packet_end_++] = byte;
        stage_ = Stage::Payload;
        return Result::More;
    case Stage::Payload: KeepUpTo(kMostKept, payload_kept_, byte); return Result::More;
    default: KeepUpTo(kMostBody, body_kept_, byte); return Result::More;
    }
}

// Bytes beyond the first `most` of their part are dropped, and TCP is told of them at once.
void BrokerReader::KeepUpTo(uint32_t most, uint32_t& kept, uint8_t byte)
{
    if (kept < most) {
        packet_[packet_end_++] = byte;
        ++kept;
    } else {
        ++dropped_;
        ++unaccounted_;
    }
}

BrokerReader::Result BrokerReader::Finish()
{
    if (IsPublish()) {
        packet_[kHeaderRoom] = 0;
        packet_[kHeaderRoom + 1] = static_cast<uint8_t>(topic_kept_);
    }
    const size_t body = packet_end_ - kHeaderRoom;
    if (body < 128) {
        packet_start_ = kHeaderRoom - 2;
        packet_[kHeaderRoom - 1] = static_cast<uint8_t>(body);
    } else {
        packet_start_ = kHeaderRoom - 3;
        packet_[kHeaderRoom - 2] = static_cast<uint8_t>(0x80 | (body & 0x7F));
        packet_[kHeaderRoom - 1] = static_cast<uint8_t>(body >> 7);
    }
    packet_[packet_start_] = type_;
    unaccounted_ += original_ - dropped_ - static_cast<uint32_t>(packet_end_ - packet_start_);
    stage_ = Stage::Type;
    return Result::Packet;
}

} // namespace fw
