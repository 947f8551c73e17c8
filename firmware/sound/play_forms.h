// The forms of PLAY that start or steer a source, each given the text behind its keywords. Firmware thread.
#pragma once

#include "firmware/interpreter/text.h"

namespace fw {

void PlayTone(Text text);
void PlaySound(Text text);
void LoadSound(Text text);
void PlayArray(Text text);
void PlaySample(Text text);
void PlayRelease(Text text);
void PlayBbcSound(Text text);
void PlayBbcEnvelope(Text text);
void PlayWav(Text text);
void PlayFlac(Text text);
void PlayMp3(Text text);
void PlayMidiFile(Text text);
void PlayHalt(Text text);
void PlayContinue(Text text);
void PlayModFile(Text text);
void PlayModSample(Text text);
void PlayNote(Text text);
void PlayStream(Text text);
void PlayMidi(Text text);

// What CloseAudio releases of each source.
void ResetSynthesis(); // the SOUND channels, the noise table and the LOAD SOUND table
void ReleaseDecoder(); // WAV, FLAC, MP3
void ReleaseModule();  // the MOD player and its copy of the module
void BBCSoundReset();

} // namespace fw
