/*
 * Turns sound files, modules and MIDI into 16-bit stereo frames, produced as a caller asks for
 * them. Each source class sits behind SoundSource: Render fills the buffer with interleaved left
 * and right samples and returns how many frames it wrote, with 0 meaning that the sound has ended.
 * The open functions at the bottom return null on failure and otherwise hand over ownership, so
 * destroying the source releases its library objects. The classes are local to this code, which is
 * why the synth and file operations take a plain SoundSource and find the real type themselves.
 */
#include "host/interpreter/sound/sound_sources.h"

#include "common/audio/decoder.h"
#include "host/interpreter/sound/resampler.h"

#include <fluidsynth.h>
#include <libmodplug/modplug.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace host {
namespace {

// Frames flow from the C file through the decoder to the resampler, and Render pulls at the far
// end. The three members depend on each other in that order.
class FileSource final : public SoundSource {
public:
    static std::unique_ptr<FileSource> Open(const std::string& path)
    {
        // The object exists before anything is opened, so each early return below runs the
        // destructor, which closes the file if it was already open.
        auto source = std::unique_ptr<FileSource>(new FileSource);
        source->file_ = std::fopen(path.c_str(), "rb");
        if (!source->file_)
            return nullptr;
        std::string extension = std::filesystem::path(path).extension().string();
        // Lower case first, so that "SONG.FLAC" and "song.flac" choose the same decoder. An
        // extension other than .flac and .mp3 is tried as WAV.
        std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
        const common::audio::SoundFormat format = extension == ".flac"  ? common::audio::SoundFormat::Flac
                                                  : extension == ".mp3" ? common::audio::SoundFormat::Mp3
                                                                        : common::audio::SoundFormat::Wav;
        // The callbacks get the bare FILE pointer as their user value, so the file has to stay
        // open for as long as the decoder lives.
        const common::audio::ByteSource bytes{source->file_, Size, Read, Seek, Tell};
        source->decoder_ = common::audio::Decoder::Open(bytes, format);
        if (!source->decoder_)
            return nullptr;
        source->resampler_ = std::make_unique<Resampler>(*source->decoder_);
        return source;
    }

    ~FileSource() override
    {
        // Taken down in the reverse of the opening order: the resampler refers to the decoder, and
        // the decoder reads through the file.
        resampler_.reset();
        decoder_.reset();
        if (file_)
            std::fclose(file_);
    }

    int Render(int16_t* pcm, int frames) override { return resampler_->Read(pcm, frames); }

    int64_t LengthMs() const
    {
        // Multiplies before dividing to keep the milliseconds: 66,150 frames at 44,100 Hz give
        // 1500. A rate of 0 gives 0 and not a division by zero.
        return decoder_->rate() > 0 ? decoder_->frames() * 1000 / decoder_->rate() : 0;
    }

    // Reads frames and throws them away, so it only moves forward, counted from where the source
    // stands now. That equals a position in the file only while nothing has been rendered yet. The
    // time taken grows with the distance.
    void Skip(int64_t position_ms)
    {
        int16_t block[1024 * 2];
        // Counted in frames at the mixer's rate, since that is what the resampler delivers,
        // whatever the rate of the file.
        for (int64_t left = position_ms * kMixRate / 1000; left > 0;) {
            // The block holds 1024 stereo frames, so a longer distance is passed over in several
            // reads.
            const int done = resampler_->Read(block, static_cast<int>(std::min<int64_t>(left, 1024)));
            // The file ended before the position. Without this return `left` would never fall and
            // the loop would not end.
            if (done == 0)
                return;
            left -= done;
        }
    }

private:
    FileSource() = default;

    static std::FILE* File(void* user) { return static_cast<std::FILE*>(user); }
    static int64_t Size(void* user)
    {
        // Measures by moving to the end, then goes back, because Read and Tell work from the same
        // file position.
        const long at = std::ftell(File(user));
        std::fseek(File(user), 0, SEEK_END);
        const long size = std::ftell(File(user));
        std::fseek(File(user), at, SEEK_SET);
        return size;
    }
    static int64_t Read(void* user, void* data, int64_t bytes)
    {
        return static_cast<int64_t>(std::fread(data, 1, static_cast<size_t>(bytes), File(user)));
    }
    static bool Seek(void* user, int64_t offset) { return std::fseek(File(user), offset, SEEK_SET) == 0; }
    static int64_t Tell(void* user) { return std::ftell(File(user)); }

    std::FILE* file_ = nullptr;
    std::unique_ptr<common::audio::Decoder> decoder_;
    std::unique_ptr<Resampler> resampler_;
};

// Owns the loaded module from construction on and unloads it when destroyed.
class ModuleSource final : public SoundSource {
public:
    explicit ModuleSource(ModPlugFile* module) : module_(module) {}
    ~ModuleSource() override { ModPlug_Unload(module_); }

    // The player's own end: a module that does not loop stops giving frames.
    int Render(int16_t* pcm, int frames) override
    {
        // The library counts in bytes: a frame is two 16-bit samples, 4 bytes, so 512 frames ask
        // for 2048. This holds only with the 2 channels and 16 bits that OpenModule sets before
        // loading. A negative result counts as no frames.
        const int bytes = ModPlug_Read(module_, pcm, frames * 4);
        return std::max(bytes, 0) / 4;
    }

    bool Rewind() override
    {
        ModPlug_Seek(module_, 0);
        return true;
    }

private:
    ModPlugFile* module_;
};

// The first sound font that the system has, General MIDI first.
std::string FindSoundFont()
{
    for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                             "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
        // With an error code the check does not throw when a path cannot be examined; the search
        // just goes on to the next font.
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            return path;
    }
    return {};
}

constexpr double kSynthGain = 0.6;

// One FluidSynth instance in two uses: with a player it performs a MIDI file and ends with it,
// without one it sounds what Message sends and never ends by itself.
class SynthSource final : public SoundSource {
public:
    static std::unique_ptr<SynthSource> Open(const std::string& midi_file)
    {
        const std::string font = FindSoundFont();
        if (font.empty())
            return nullptr;
        // Its notes about missing presets and the like would only clutter the terminal that started Quillon.
        for (const int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
        auto source = std::unique_ptr<SynthSource>(new SynthSource);
        source->settings_ = new_fluid_settings();
        // These settings have to be in place before new_fluid_synth, which reads them when it
        // creates the synthesiser.
        fluid_settings_setnum(source->settings_, "synth.sample-rate", kMixRate);
        fluid_settings_setnum(source->settings_, "synth.gain", kSynthGain); // its own 0.2 is far below a tone's level
        fluid_settings_setint(source->settings_, "synth.threadsafe-api", 0); // the mixer's lock guards it
        source->synth_ = new_fluid_synth(source->settings_);
        // From here on a failure returns with only some of the members set; the destructor checks
        // each one for null.
        if (!source->synth_ || fluid_synth_sfload(source->synth_, font.c_str(), 1) == FLUID_FAILED)
            return nullptr;
        if (!midi_file.empty()) {
            source->player_ = new_fluid_player(source->synth_);
            if (!source->player_ || fluid_player_add(source->player_, midi_file.c_str()) != FLUID_OK ||
                fluid_player_play(source->player_) != FLUID_OK)
                return nullptr;
        }
        return source;
    }

    ~SynthSource() override
    {
        // The player uses the synthesiser and the synthesiser uses the settings, so they are
        // deleted in that order.
        if (player_) {
            fluid_player_stop(player_);
            delete_fluid_player(player_);
        }
        if (synth_)
            delete_fluid_synth(synth_);
        if (settings_)
            delete_fluid_settings(settings_);
    }

    int Render(int16_t* pcm, int frames) override
    {
        // Once the player has finished, 0 ends the source. Without a player the synthesiser goes
        // on giving frames, silent ones too, so that it is still there for the next message.
        if (player_ && fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING)
            return 0;
        // Both channels go to the same buffer: left starts at index 0, right at index 1, and each
        // steps by 2, which interleaves them.
        fluid_synth_write_s16(synth_, frames, pcm, 0, 2, pcm, 1, 2);
        return frames;
    }

    // Splits a packed message: 0x643C90 is status 0x90 on channel 0 with data 0x3C and 0x64, so
    // note 60 starts at velocity 100. The masks keep data bytes within 0..127. System messages,
    // status 0xF0, fall to the default and do nothing.
    void Message(uint32_t message)
    {
        const int status = static_cast<int>(message & 0xF0);
        const int channel = static_cast<int>(message & 0x0F);
        const int data1 = static_cast<int>(message >> 8 & 0x7F);
        const int data2 = static_cast<int>(message >> 16 & 0x7F);
        switch (status) {
        case 0x80:
            fluid_synth_noteoff(synth_, channel, data1);
            break;
        case 0x90:
            fluid_synth_noteon(synth_, channel, data1, data2); // velocity 0 is a note off
            break;
        case 0xA0:
            fluid_synth_key_pressure(synth_, channel, data1, data2);
            break;
        case 0xB0:
            fluid_synth_cc(synth_, channel, data1, data2);
            break;
        case 0xC0:
            fluid_synth_program_change(synth_, channel, data1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(synth_, channel, data1);
            break;
        case 0xE0:
            // The bend has 14 bits, low seven first: data bytes 0 and 64 make 8192, the centre,
            // which is no bend.
            fluid_synth_pitch_bend(synth_, channel, data1 | data2 << 7);
            break;
        default:
            break;
        }
    }

    void Reset() { fluid_synth_system_reset(synth_); }

private:
    SynthSource() = default;

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
};

} // namespace

std::unique_ptr<SoundSource> OpenSoundFile(const std::string& path, int64_t& length_ms)
{
    auto source = FileSource::Open(path);
    // Set on failure as well, so the caller never sees an old length.
    length_ms = source ? source->LengthMs() : 0;
    return source;
}

std::unique_ptr<SoundSource> OpenModule(const std::string& path, bool looped)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    const std::vector<char> data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ModPlug_Settings settings;
    // Starts from the present settings so that the fields not named below keep their values.
    // libmodplug holds them globally and applies them on loading, so SetSettings has to come
    // before ModPlug_Load.
    ModPlug_GetSettings(&settings);
    settings.mChannels = 2;
    settings.mBits = 16;
    settings.mFrequency = kMixRate;
    // -1 repeats without end, 0 plays the module once.
    settings.mLoopCount = looped ? -1 : 0;
    ModPlug_SetSettings(&settings);
    ModPlugFile* module = ModPlug_Load(data.data(), static_cast<int>(data.size()));
    return module ? std::make_unique<ModuleSource>(module) : nullptr;
}

std::unique_ptr<SoundSource> OpenSynth(const std::string& midi_file)
{
    return SynthSource::Open(midi_file);
}

void SendSynthMessage(SoundSource& synth, uint32_t message)
{
    // A source of another class is left alone; the cast then gives null.
    if (auto* source = dynamic_cast<SynthSource*>(&synth))
        source->Message(message);
}

void ResetSynth(SoundSource& synth)
{
    if (auto* source = dynamic_cast<SynthSource*>(&synth))
        source->Reset();
}

void SkipSoundFile(SoundSource& file, int64_t position_ms)
{
    if (auto* source = dynamic_cast<FileSource*>(&file))
        source->Skip(position_ms);
}

} // namespace host
