// The sources that render as they play: sound files through the decoder, modules, and the MIDI synthesiser.
#pragma once

#include "host/interpreter/sound/mixer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace host {

// WAV, FLAC or MP3 by the file's extension. Null when it cannot be read. `length_ms` gets the file's length, 0 when
// the file does not tell.
std::unique_ptr<SoundSource> OpenSoundFile(const std::string& path, int64_t& length_ms);

// A module that plays once, or loops for ever.
std::unique_ptr<SoundSource> OpenModule(const std::string& path, bool looped);

// The synthesiser, playing a MIDI file, or (with an empty path) taking short messages. Null without a sound font.
std::unique_ptr<SoundSource> OpenSynth(const std::string& midi_file);

// For a synth source: one short message, or all notes and controllers back to their start.
void SendSynthMessage(SoundSource& synth, uint32_t message);
void ResetSynth(SoundSource& synth);

// For a file source: passes over frames up to a position.
void SkipSoundFile(SoundSource& file, int64_t position_ms);

} // namespace host
