/*
 * Brings decoded audio to stereo frames at kMixRate. Fill steps through the source one frame at a
 * time and keeps the latest two; Read blends them by the phase, which moves on by the rate ratio
 * for each output frame. The decoder is held by reference and read as needed, so it must outlive
 * the Resampler. DecodeAtMixRate drains a whole decoder and skips the blending when rate and
 * channels already match.
 */
#include "host/interpreter/sound/resampler.h"

#include "host/interpreter/sound/mixer.h"

namespace host {

Resampler::Resampler(common::audio::Decoder& decoder)
    : decoder_(decoder), step_(static_cast<double>(decoder.rate()) / kMixRate),
      buffer_(static_cast<size_t>(common::audio::Decoder::kMaxFrames) * std::max(decoder.channels(), 1))
{
}

bool Resampler::Fill()
{
    if (taken_ >= buffered_) {
        buffered_ = ended_ ? 0 : decoder_.Read(buffer_.data(), common::audio::Decoder::kMaxFrames);
        taken_ = 0;
        if (buffered_ <= 0) {
            ended_ = true;
            return false;
        }
    }
    const int channels = std::max(decoder_.channels(), 1);
    const int16_t* frame = buffer_.data() + static_cast<size_t>(taken_++) * channels;
    current_[0] = next_[0];
    current_[1] = next_[1];
    next_[0] = frame[0];
    // Mono goes to both sides; channels past the second are dropped.
    next_[1] = channels >= 2 ? frame[1] : frame[0];
    return true;
}

int Resampler::Read(int16_t* pcm, int frames)
{
    if (!primed_) {
        primed_ = true;
        if (!Fill())
            return 0;
        current_[0] = next_[0];
        current_[1] = next_[1];
        if (!Fill())
            return 0;
    }
    int done = 0;
    while (done < frames) {
        // With a step of 2.5 the phase goes from 0 to 2.5, and two Fill calls bring it down to
        // 0.5, halfway between the new pair.
        while (phase_ >= 1.0) {
            if (!Fill())
                return done;
            phase_ -= 1.0;
        }
        for (int side = 0; side < 2; ++side)
            pcm[done * 2 + side] = static_cast<int16_t>(current_[side] + (next_[side] - current_[side]) * phase_);
        ++done;
        phase_ += step_;
    }
    return done;
}

std::vector<int16_t> DecodeAtMixRate(common::audio::Decoder& decoder)
{
    std::vector<int16_t> pcm;
    const int channels = std::max(decoder.channels(), 1);
    if (decoder.rate() == kMixRate && channels == 2) {
        std::vector<int16_t> block(static_cast<size_t>(common::audio::Decoder::kMaxFrames) * 2);
        while (const int frames = decoder.Read(block.data(), common::audio::Decoder::kMaxFrames))
            pcm.insert(pcm.end(), block.begin(), block.begin() + frames * 2);
        return pcm;
    }
    Resampler resampler(decoder);
    int16_t block[1024 * 2];
    while (const int frames = resampler.Read(block, 1024))
        pcm.insert(pcm.end(), block, block + frames * 2);
    return pcm;
}

} // namespace host
