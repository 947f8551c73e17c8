/*
 * Decodes sound through libsndfile's virtual I/O, so that the bytes can come from callbacks. Open
 * places a copy of the ByteSource in a heap State and gives the library that State's address; the
 * static callbacks turn the address back into the State and forward to the source. The library
 * calls them while opening and during later reads, so whatever the source points to must outlive
 * the decoder. OpenMemory uses the same path with a source over a span.
 */
#include "common/audio/decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace common::audio {
namespace {

// The memory form is a ByteSource of its own.
struct MemoryFile {
    // Only a view: the caller's bytes must stay in place for as long as the decoder is used.
    std::span<const uint8_t> bytes;
    int64_t position = 0;
};

int64_t MemorySize(void* user)
{
    return static_cast<int64_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
int64_t MemoryRead(void* user, void* data, int64_t bytes)
{
    auto& file = *static_cast<MemoryFile*>(user);
    // Limits the count to what is left: at position 90 of 100, a request for 64 gives 10, and the
    // next one 0.
    const int64_t count = std::clamp<int64_t>(static_cast<int64_t>(file.bytes.size()) - file.position, 0, bytes);
    std::memcpy(data, file.bytes.data() + file.position, static_cast<size_t>(count));
    file.position += count;
    return count;
}
bool MemorySeek(void* user, int64_t offset)
{
    auto& file = *static_cast<MemoryFile*>(user);
    // The position just past the last byte is allowed, and a read there gives 0. A refused seek
    // leaves the position alone.
    if (offset < 0 || offset > static_cast<int64_t>(file.bytes.size()))
        return false;
    file.position = offset;
    return true;
}
int64_t MemoryTell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

bool IsOfFormat(int major, SoundFormat format)
{
    switch (format) {
    // WAV data can come in three container types, which all count as the one format.
    case SoundFormat::Wav: return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
    case SoundFormat::Flac: return major == SF_FORMAT_FLAC;
    case SoundFormat::Mp3: return major == SF_FORMAT_MPEG;
    }
    return false;
}

} // namespace

// The library holds this object's address, so it must not move. The decoder passes around the
// unique_ptr, which leaves the State itself in place.
struct Decoder::State {
    ByteSource source;
    MemoryFile memory;
    SF_VIRTUAL_IO io{};
    SNDFILE* file = nullptr;

    // The file is closed before the members are destroyed, while the callbacks can still reach the
    // source.
    ~State()
    {
        if (file)
            sf_close(file);
    }

    static State& Of(void* user) { return *static_cast<State*>(user); }

    static sf_count_t Length(void* user) { return Of(user).source.size(Of(user).source.user); }
    static sf_count_t Read(void* data, sf_count_t bytes, void* user)
    {
        // A negative count from the source is turned into 0, which the library sees as the end of
        // the data.
        return std::max<int64_t>(Of(user).source.read(Of(user).source.user, data, bytes), 0);
    }
    static sf_count_t Tell(void* user) { return Of(user).source.tell(Of(user).source.user); }
    // The source knows only offsets from the start, so the base is added here: -128 from the end
    // of 1000 bytes becomes 872.
    static sf_count_t Seek(sf_count_t offset, int whence, void* user)
    {
        const ByteSource& source = Of(user).source;
        const int64_t base = whence == SEEK_CUR   ? source.tell(source.user)
                             : whence == SEEK_END ? source.size(source.user)
                                                  : 0;
        if (!source.seek(source.user, base + offset))
            return -1;
        return source.tell(source.user);
    }
    // Files are opened for reading only; this just fills the slot in the callback table.
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
};

Decoder::Decoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
Decoder::~Decoder() = default;

std::unique_ptr<Decoder> Decoder::Open(const ByteSource& source, SoundFormat format)
{
    auto state = std::make_unique<State>();
    state->source = source;
    state->io = {State::Length, State::Seek, State::Read, State::Write, State::Tell};
    SF_INFO info{};
    state->file = sf_open_virtual(&state->io, SFM_READ, &info, state.get());
    // Returning here destroys the State, which closes a file that did open but has the wrong
    // format or rate.
    if (!state->file || info.samplerate <= 0 || !IsOfFormat(info.format & SF_FORMAT_TYPEMASK, format))
        return nullptr;
    // Floating-point data is scaled to full range, not clipped at ±1.
    sf_command(state->file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    std::unique_ptr<Decoder> decoder(new Decoder(std::move(state)));
    decoder->rate_ = info.samplerate;
    decoder->channels_ = info.channels;
    // A length of 2^40 frames or more is treated like a missing one and becomes 0.
    decoder->frames_ = info.frames > 0 && info.frames < (int64_t{1} << 40) ? info.frames : 0;
    return decoder;
}

std::unique_ptr<Decoder> Decoder::OpenMemory(std::span<const uint8_t> bytes, SoundFormat format)
{
    // The memory file must live as long as the decoder, so it is a member of the state: open through a temporary
    // source first and point it there afterwards.
    auto probe = std::make_unique<MemoryFile>(MemoryFile{bytes});
    const ByteSource source{probe.get(), MemorySize, MemoryRead, MemorySeek, MemoryTell};
    auto decoder = Open(source, format);
    if (!decoder)
        return nullptr;
    // Opening has already moved the read position, so the whole MemoryFile is copied, not just its
    // bytes. The source must then point at the copy, because the probe ends with this function.
    decoder->state_->memory = *probe;
    decoder->state_->source.user = &decoder->state_->memory;
    return decoder;
}

int Decoder::Read(int16_t* pcm, int frames)
{
    // A larger request is cut to kMaxFrames, so callers must go by the returned count and repeat
    // until it is 0.
    const sf_count_t done = sf_readf_short(state_->file, pcm, std::clamp(frames, 0, kMaxFrames));
    return static_cast<int>(std::max<sf_count_t>(done, 0));
}

} // namespace common::audio
