// Sound files decoded to 16-bit frames: WAV, FLAC and MP3, read through callbacks or from memory.
//
// The decoder allocates with the C library, so whoever holds one owns memory outside any heap of its own. The
// callbacks must return normally: an error that leaves them by another way would skip the decoder's own clean-up.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace common::audio {

enum class SoundFormat { Wav, Flac, Mp3 };

// The bytes of a file. Offsets count from its start.
struct ByteSource {
    void* user = nullptr;
    int64_t (*size)(void* user) = nullptr;
    int64_t (*read)(void* user, void* data, int64_t bytes) = nullptr; // the count read; 0 at the end or on a fault
    bool (*seek)(void* user, int64_t offset) = nullptr;               // false when the position cannot be had
    int64_t (*tell)(void* user) = nullptr;
};

class Decoder {
public:
    static constexpr int kMaxFrames = 2048;

    // Null unless the data is a file of that format whose rate is not 0. The channel count is not checked.
    static std::unique_ptr<Decoder> Open(const ByteSource& source, SoundFormat format);
    static std::unique_ptr<Decoder> OpenMemory(std::span<const uint8_t> bytes, SoundFormat format);

    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // The length that the file states, in frames; 0 when it gives none.
    int64_t frames() const { return frames_; }

    // Up to `frames` (at most kMaxFrames) interleaved frames into `pcm`, which holds frames × channels values; the
    // count of frames, 0 at the end.
    int Read(int16_t* pcm, int frames);

private:
    struct State;
    explicit Decoder(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
    int rate_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
};

} // namespace common::audio
