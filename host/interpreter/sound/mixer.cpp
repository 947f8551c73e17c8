/*
 * Mixes the playing voices into blocks of 16-bit stereo and pushes them to the platform's output
 * from one background thread. The public functions look a voice up by its handle and change it
 * under the mixer's lock; the thread holds the same lock while it renders, so a voice never
 * changes in the middle of a block. Decoded images and live sources both enter through
 * LoadSoundSource and stay silent until PlaySound. StartSoundEngine has to come first, since
 * loading gives 0 until the engine runs.
 */
#include "host/interpreter/sound/mixer.h"

#include "common/audio/decoder.h"
#include "host/interpreter/sound/resampler.h"
#include "platform/sound_output.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace host {
namespace {

constexpr int kBlockFrames = 512;
// 44,100 / 20 is 2,205 frames, or 50 ms. A stop or a volume change can't reach frames already
// pushed, so a larger lead also makes the controls slower to be heard.
constexpr int64_t kLeadFrames = kMixRate / 20; // rendered ahead of the clock, so that the sink never runs dry

// A decoded image, played from memory.
class ImageSource final : public SoundSource {
public:
    explicit ImageSource(std::vector<int16_t> pcm) : pcm_(std::move(pcm)) {}

    int Render(int16_t* pcm, int frames) override
    {
        // The samples are interleaved left and right, so two of them make a frame, and at_ counts
        // frames.
        const int64_t total = static_cast<int64_t>(pcm_.size() / 2);
        const int count = static_cast<int>(std::min<int64_t>(frames, total - at_));
        std::copy_n(pcm_.data() + at_ * 2, count * 2, pcm);
        at_ += count;
        return count;
    }

    bool Rewind() override
    {
        at_ = 0;
        // An empty image reports failure, which ends a looped voice instead of rewinding it for
        // nothing.
        return !pcm_.empty();
    }

private:
    std::vector<int16_t> pcm_;
    int64_t at_ = 0;
};

struct Voice {
    std::unique_ptr<SoundSource> source;
    bool playing = false;
    bool paused = false;
    bool looped = false;
    int volume = 100;
    // Runs on through the rewinds of a loop; only PlaySound sets it back to 0.
    int64_t played = 0; // frames since the start
};

struct Mixer {
    std::mutex lock;
    std::map<SoundHandle, Voice> voices;
    // Raised before use, so the first handle is 1, 0 stays free for "none", and a freed handle
    // isn't given out again.
    SoundHandle last = 0;
    std::thread thread;
    // Atomic because the thread's loop and the load functions read it without taking the lock.
    std::atomic<bool> running = false;
};

Mixer& TheMixer()
{
    static Mixer* mixer = new Mixer; // lives as long as the process: the thread may still be mixing at exit
    return *mixer;
}

bool IsAudible(const Voice& voice)
{
    return voice.playing && !voice.paused;
}

// One block of every audible voice, added with its volume and clipped.
int MixBlock(Mixer& mixer, int16_t* out, int frames)
{
    // 32 bits wide, so that loud voices can add up beyond the 16-bit range before they are
    // clipped: 30,000 + 20,000 stays 50,000 here and goes out as 32,767.
    std::vector<int32_t> sum(static_cast<size_t>(frames) * 2, 0);
    int16_t part[kBlockFrames * 2];
    for (auto& [handle, voice] : mixer.voices) {
        int filled = 0;
        bool rewound = false; // a source that gives nothing right after a rewind would loop for ever
        // A short looped sound may go round several times in one block: with 200 frames in a block
        // of 512 it gives 200, 200 and then 112, and the next block goes on from frame 112.
        while (IsAudible(voice) && filled < frames) {
            const int wanted = std::min(frames - filled, kBlockFrames);
            const int count = voice.source->Render(part, wanted);
            for (int i = 0; i < count * 2; ++i)
                sum[static_cast<size_t>(filled) * 2 + i] += part[i] * voice.volume / 100;
            filled += count;
            voice.played += count;
            if (count > 0)
                rewound = false;
            // Fewer frames than wanted means the source has ended. A voice that can't go on stops
            // here, and the rest of its block stays silent.
            if (count < wanted) {
                if (voice.looped && !rewound && voice.source->Rewind())
                    rewound = true;
                else
                    voice.playing = false;
            }
        }
    }
    for (size_t i = 0; i < sum.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
    return frames;
}

void MixerThread(Mixer& mixer)
{
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> start;
    int64_t rendered = 0;
    int16_t block[kBlockFrames * 2];
    while (mixer.running) {
        {
            std::lock_guard hold(mixer.lock);
            // Paused voices count as silent, so pausing the last audible sound resets the clock
            // too. Otherwise the pause would count as elapsed time and be rendered in a burst on
            // resuming.
            if (std::ranges::none_of(mixer.voices, [](const auto& entry) { return IsAudible(entry.second); })) {
                start.reset(); // silence is not pushed, and the clock starts again with the next sound
            } else {
                if (!start) {
                    start = Clock::now();
                    rendered = 0;
                }
                const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - *start);
                // After 10 ms, 441 frames have passed and 2,646 are due. The first pass has only
                // the lead to fill: four blocks of 512 frames and one of 157.
                const int64_t due = elapsed.count() * kMixRate / 1'000'000 + kLeadFrames;
                while (rendered < due) {
                    const int frames = static_cast<int>(std::min<int64_t>(kBlockFrames, due - rendered));
                    MixBlock(mixer, block, frames);
                    platform::PushSound(block, frames, kMixRate);
                    rendered += frames;
                }
            }
        }
        // Sleeps with the lock released, so that the calls from other threads get their turn
        // between passes.
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
}

// The caller must hold the lock, and may use the pointer only while it does, because FreeSound
// erases voices.
Voice* Find(Mixer& mixer, SoundHandle sound)
{
    const auto found = mixer.voices.find(sound);
    return found == mixer.voices.end() ? nullptr : &found->second;
}

} // namespace

bool StartSoundEngine()
{
    Mixer& mixer = TheMixer();
    if (mixer.running)
        return true;
    platform::StartSoundOutput();
    // Set before the thread starts; its loop would otherwise find false and end at once.
    mixer.running = true;
    mixer.thread = std::thread(MixerThread, std::ref(mixer));
    mixer.thread.detach();
    return true;
}

bool IsSoundEngineRunning()
{
    return TheMixer().running;
}

SoundHandle LoadSoundImage(std::span<const uint8_t> wav)
{
    auto decoder = common::audio::Decoder::OpenMemory(wav, common::audio::SoundFormat::Wav);
    if (!decoder || !IsSoundEngineRunning())
        return 0;
    std::vector<int16_t> pcm = DecodeAtMixRate(*decoder);
    if (pcm.empty())
        return 0;
    return LoadSoundSource(std::make_unique<ImageSource>(std::move(pcm)));
}

SoundHandle LoadSoundSource(std::unique_ptr<SoundSource> source)
{
    Mixer& mixer = TheMixer();
    if (!source || !mixer.running)
        return 0;
    std::lock_guard hold(mixer.lock);
    const SoundHandle handle = ++mixer.last;
    // The new voice is created here with its defaults: not playing, at volume 100.
    mixer.voices[handle].source = std::move(source);
    return handle;
}

void FreeSound(SoundHandle sound)
{
    Mixer& mixer = TheMixer();
    // Declared outside the locked scope, so the source is destroyed after the lock is released and
    // a slow destructor doesn't hold up the mixing.
    std::unique_ptr<SoundSource> going;
    {
        std::lock_guard hold(mixer.lock);
        if (Voice* voice = Find(mixer, sound)) {
            going = std::move(voice->source);
            mixer.voices.erase(sound);
        }
    }
}

bool IsSoundValid(SoundHandle sound)
{
    Mixer& mixer = TheMixer();
    std::lock_guard hold(mixer.lock);
    return Find(mixer, sound) != nullptr;
}

void PlaySound(SoundHandle sound, bool looped, int volume)
{
    Mixer& mixer = TheMixer();
    std::lock_guard hold(mixer.lock);
    if (Voice* voice = Find(mixer, sound)) {
        voice->source->Rewind();
        voice->looped = looped;
        voice->volume = std::clamp(volume, 0, 100);
        voice->paused = false;
        voice->played = 0;
        voice->playing = true;
    }
}

void StopSound(SoundHandle sound)
{
    Mixer& mixer = TheMixer();
    std::lock_guard hold(mixer.lock);
    if (Voice* voice = Find(mixer, sound))
        voice->playing = false;
}

void PauseSound(SoundHandle sound, bool paused)
{
    Mixer& mixer = TheMixer();
    std::lock_guard hold(mixer.lock);
    if (Voice* voice = Find(mixer, sound))
        voice->paused = paused;
}

void SetSoundVolume(SoundHandle sound, int volume)
{
    Mixer& mixer = TheMixer();
    std::lock_guard hold(mixer.lock);
    if (Voice* voice = Find(mixer, sound))
        voice->volume = std::clamp(volume, 0, 100);
}

bool IsSoundPlaying(SoundHandle sound)
{
    Mixer& mixer = TheMixer();
    std::lock_guard hold(mixer.lock);
    const Voice* voice = Find(mixer, sound);
    return voice && voice->playing;
}

int64_t SoundPositionMs(SoundHandle sound)
{
    Mixer& mixer = TheMixer();
    std::lock_guard hold(mixer.lock);
    const Voice* voice = Find(mixer, sound);
    // 66,150 frames give 1,500 ms. A stopped sound keeps its last position; an unknown handle
    // gives 0.
    return voice ? voice->played * 1000 / kMixRate : 0;
}

void WithSoundSource(SoundHandle sound, const std::function<void(SoundSource&)>& work)
{
    Mixer& mixer = TheMixer();
    std::lock_guard hold(mixer.lock);
    // The lock isn't recursive, so `work` must not call back into the functions here that take it,
    // and while it runs no block is mixed.
    if (Voice* voice = Find(mixer, sound))
        work(*voice->source);
}

} // namespace host
