#include "platform/sound_output.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace platform {
namespace {

constexpr int kMinRate = 2'000;
constexpr int kMaxRate = 200'000;

// ---- The ring between the producer and the output's thread ----

// A tick of the simulated chip pushes about one millisecond of frames, which one chunk holds; a longer push takes
// several. 1,024 chunks hold a second or more.
struct Chunk {
    int32_t rate;
    int32_t frames;
    std::array<int16_t, 2 * 256> pcm;
};
constexpr size_t kChunks = 1024;

constinit std::array<Chunk, kChunks> chunks{};
constinit std::atomic<size_t> head = 0; // written by the producer
constinit std::atomic<size_t> tail = 0; // written by the output's thread
constinit std::atomic<bool> accepting = false;

const Chunk* Oldest()
{
    const size_t at = tail.load(std::memory_order_relaxed);
    return at == head.load(std::memory_order_acquire) ? nullptr : &chunks[at];
}

void Release()
{
    tail.store((tail.load(std::memory_order_relaxed) + 1) % kChunks, std::memory_order_release);
}

// ---- Sinks ----

class Sink {
public:
    virtual ~Sink() = default;
    // False when the rate cannot be played; the frames at that rate are then dropped.
    virtual bool Open(int rate) = 0;
    virtual void Write(const int16_t* pcm, int frames) = 0;
    // Waits until what was written has been played.
    virtual void Drain() {}
    // The output's thread calls this as it ends, to free what the sink kept for that thread.
    virtual void LeaveThread() {}
};

class NullSink final : public Sink {
public:
    bool Open(int) override { return true; }
    void Write(const int16_t*, int) override {}
};

// A file that is a complete WAV file after every write, so that a reader needs no notice of the end.
class WavFileSink final : public Sink {
public:
    explicit WavFileSink(std::filesystem::path path) : path_(std::move(path)) {}
    ~WavFileSink() override { Close(); }

    bool Open(int rate) override
    {
        Close();
        std::filesystem::path path = path_;
        if (++files_ > 1)
            path.replace_filename(path_.stem().string() + "-" + std::to_string(files_) + path_.extension().string());
        file_ = std::fopen(path.c_str(), "wb");
        rate_ = rate;
        data_bytes_ = 0;
        return file_ && WriteHeader();
    }

    void Write(const int16_t* pcm, int frames) override
    {
        if (!file_)
            return;
        data_bytes_ += static_cast<uint32_t>(std::fwrite(pcm, 4, frames, file_) * 4);
        WriteHeader();
        std::fseek(file_, 0, SEEK_END);
        std::fflush(file_);
    }

private:
    static void Put32(uint8_t* at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<uint8_t>(value >> 8 * i);
    }

    bool WriteHeader()
    {
        // RIFF, then a 16-byte PCM format chunk and the data chunk: 2 channels of 16 bits.
        uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V', 'E', 'f', 'm',
                              't', ' ', 16,  0,   0, 0, 1,  0, 2,   0,   0,   0,   0,   0,
                              0,   0,   0,   0,   4, 0, 16, 0, 'd', 'a', 't', 'a'};
        Put32(header + 4, 36 + data_bytes_);
        Put32(header + 24, static_cast<uint32_t>(rate_));
        Put32(header + 28, static_cast<uint32_t>(rate_) * 4);
        Put32(header + 40, data_bytes_);
        std::fseek(file_, 0, SEEK_SET);
        return std::fwrite(header, sizeof header, 1, file_) == 1;
    }

    void Close()
    {
        if (file_)
            std::fclose(file_);
        file_ = nullptr;
    }

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    int files_ = 0;
    int rate_ = 0;
    uint32_t data_bytes_ = 0;
};

// SDL and the dozens of libraries behind it are loaded only when a sound is played on the device: a core that never
// sounds, as in every test, starts without them. Once loaded, SDL stays for the life of the process, as a linked
// library would: what it keeps for itself stays reachable, and a core loaded again finds it in place.
class SdlAudio {
public:
    SdlAudio()
    {
        library_ = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library_)
            return;
        const bool found = Find(InitSubSystem, "SDL_InitSubSystem") && Find(QuitSubSystem, "SDL_QuitSubSystem") &&
                           Find(OpenAudioDevice, "SDL_OpenAudioDevice") &&
                           Find(CloseAudioDevice, "SDL_CloseAudioDevice") &&
                           Find(PauseAudioDevice, "SDL_PauseAudioDevice") && Find(QueueAudio, "SDL_QueueAudio") &&
                           Find(GetQueuedAudioSize, "SDL_GetQueuedAudioSize") && Find(TLSCleanup, "SDL_TLSCleanup");
        if (!found) {
            dlclose(library_);
            library_ = nullptr;
        }
    }
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool Loaded() const { return library_ != nullptr; }

    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_QueueAudio) QueueAudio = nullptr;
    decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize = nullptr;
    decltype(&SDL_TLSCleanup) TLSCleanup = nullptr;

private:
    template <typename Function>
    bool Find(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(dlsym(library_, name));
        return function != nullptr;
    }

    void* library_ = nullptr;
};

const SdlAudio& Sdl()
{
    static const SdlAudio loaded;
    return loaded;
}

// The default device. Playing starts with 60 ms queued, and again after the queue has run dry, so that the first
// frames of a sound are not torn; more than 250 ms queued means the producer runs ahead of the device, and is dropped.
class DeviceSink final : public Sink {
public:
    ~DeviceSink() override
    {
        CloseDevice();
        if (initialised_)
            sdl_->QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(int rate) override
    {
        CloseDevice();
        if (!sdl_)
            sdl_ = &Sdl();
        if (!initialised_ && sdl_->Loaded())
            initialised_ = sdl_->InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!initialised_)
            return false;
        SDL_AudioSpec wanted{};
        wanted.freq = rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = 1024;
        device_ = sdl_->OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        bytes_per_ms_ = rate * 4 / 1000;
        playing_ = false;
        return device_ != 0;
    }

    void Write(const int16_t* pcm, int frames) override
    {
        if (!device_)
            return;
        const uint32_t queued = sdl_->GetQueuedAudioSize(device_);
        if (queued == 0 && playing_) {
            sdl_->PauseAudioDevice(device_, 1);
            playing_ = false;
        }
        if (queued > 250 * bytes_per_ms_)
            return;
        sdl_->QueueAudio(device_, pcm, static_cast<uint32_t>(frames) * 4);
        if (!playing_ && queued + frames * 4 >= 60 * bytes_per_ms_) {
            sdl_->PauseAudioDevice(device_, 0);
            playing_ = true;
        }
    }

    // SDL keeps an error text for each thread that meets an error, and frees it by itself only for its own threads.
    void LeaveThread() override
    {
        if (sdl_ && sdl_->Loaded())
            sdl_->TLSCleanup();
    }

    void Drain() override
    {
        if (!device_)
            return;
        sdl_->PauseAudioDevice(device_, 0);
        for (int waits = 0; waits < 100 && sdl_->GetQueuedAudioSize(device_) > 0; ++waits)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

private:
    void CloseDevice()
    {
        if (device_)
            sdl_->CloseAudioDevice(device_);
        device_ = 0;
    }

    const SdlAudio* sdl_ = nullptr;
    bool initialised_ = false;
    SDL_AudioDeviceID device_ = 0;
    uint32_t bytes_per_ms_ = 0;
    bool playing_ = false;
};

std::unique_ptr<Sink> ChosenSink()
{
    const char* choice = std::getenv("QLN_SOUND_OUTPUT");
    const std::string_view text = choice ? choice : "";
    if (text == "none")
        return std::make_unique<NullSink>();
    if (text.starts_with("wav:") && text.size() > 4)
        return std::make_unique<WavFileSink>(std::string(text.substr(4)));
    return std::make_unique<DeviceSink>();
}

// ---- The output's thread ----

class Output {
public:
    Output() : sink_(ChosenSink()), thread_([this] { Run(); }) {}
    ~Output()
    {
        stopping_ = true;
        thread_.join();
        sink_->Drain();
    }

private:
    void Run()
    {
        using namespace std::chrono_literals;
        while (true) {
            const Chunk* chunk = Oldest();
            if (!chunk) {
                if (stopping_) {
                    sink_->LeaveThread();
                    return;
                }
                std::this_thread::sleep_for(2ms);
                continue;
            }
            if (chunk->rate != rate_ && (std::chrono::steady_clock::now() >= retry_at_ || stopping_)) {
                rate_ = chunk->rate;
                open_ = sink_->Open(rate_);
                // A device that refuses is asked again now and then, not at every chunk.
                if (!open_)
                    retry_at_ = std::chrono::steady_clock::now() + 2s;
            }
            if (open_ && chunk->rate == rate_)
                sink_->Write(chunk->pcm.data(), chunk->frames);
            Release();
        }
    }

    std::unique_ptr<Sink> sink_;
    int rate_ = 0;
    bool open_ = false;
    std::chrono::steady_clock::time_point retry_at_{};
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

std::unique_ptr<Output> output;

} // namespace

void StartSoundOutput()
{
    if (output)
        return;
    output = std::make_unique<Output>();
    accepting = true;
}

void PushSound(const int16_t* pcm, int frames, int rate)
{
    if (!accepting.load(std::memory_order_acquire) || rate < kMinRate || rate > kMaxRate)
        return;
    while (frames > 0) {
        const size_t at = head.load(std::memory_order_relaxed);
        const size_t next = (at + 1) % kChunks;
        if (next == tail.load(std::memory_order_acquire))
            return;
        Chunk& chunk = chunks[at];
        const int count = std::min(frames, static_cast<int>(chunk.pcm.size() / 2));
        chunk.rate = rate;
        chunk.frames = count;
        std::memcpy(chunk.pcm.data(), pcm, static_cast<size_t>(count) * 4);
        head.store(next, std::memory_order_release);
        pcm += 2 * count;
        frames -= count;
    }
}

void StopSoundOutput()
{
    accepting = false;
    output.reset();
}

} // namespace platform
