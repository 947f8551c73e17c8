// Decoded sound brought to the mixer's rate and to stereo.
#pragma once

#include "common/audio/decoder.h"

#include <cstdint>
#include <vector>

namespace host {

// Reads a decoder as stereo frames at kMixRate, by linear interpolation between its own frames.
class Resampler {
public:
    explicit Resampler(common::audio::Decoder& decoder);

    // Up to `frames` stereo frames; fewer at the end.
    int Read(int16_t* pcm, int frames);

private:
    bool Fill(); // one more source frame into `next_`; false at the end

    common::audio::Decoder& decoder_;
    double step_;        // source frames per output frame
    double phase_ = 0.0; // between `current_` and `next_`
    int16_t current_[2] = {0, 0};
    int16_t next_[2] = {0, 0};
    bool primed_ = false;
    bool ended_ = false;
    std::vector<int16_t> buffer_;
    int buffered_ = 0;
    int taken_ = 0;
};

// The whole of a short sound, as stereo frames at kMixRate.
std::vector<int16_t> DecodeAtMixRate(common::audio::Decoder& decoder);

} // namespace host
