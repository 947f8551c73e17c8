// What plays beside the program: files, modules, media, speech and MIDI, and the service that ends them on time and
// raises the PLAY interrupts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// One pass of the background service.
void ServiceSound(int64_t now);

// Starts one file of a kind ("WAV", "FLAC", "MP3", "MIDIFILE", "MODFILE"). False when it could not be loaded. A
// module loops unless its interrupt name is set beforehand.
bool StartSoundFile(std::string_view kind, const std::string& path);
void StopSoundFiles();
void PauseResumeSound(bool pause);

// The level 0..1 of a PLAY SAMPLE side at `now`; `done` becomes true when the side has ended.
double SampleEnvelopeLevel(int side, int64_t now, bool& done);

// Moves the MP3 or MIDI file that plays to a position, in milliseconds from its start.
void SkipMediaTo(int64_t position_ms);

// The length of an MP3 or MIDI file in milliseconds, 0 when unknown.
int64_t GetMediaFileLength(const std::string& path);

// Real-time MIDI through the synthesiser: opened by PLAY MIDI, closed by StopAllSound.
bool OpenMidiOutput();
void CloseMidiOutput();
bool IsMidiOutputOpen();
// A short message: status in the low byte, then the two data bytes. Dropped while closed, muted or paused.
void SendMidiShortMessage(uint32_t message);
void ResetMidiOutput();

// Speech: the synthesiser program reads the text on its standard input, and its sound then plays in the mixer.
bool StartSpeech(const std::string& text, int words_per_minute);
void StopSpeech();
bool IsSpeechRunning();

} // namespace host
