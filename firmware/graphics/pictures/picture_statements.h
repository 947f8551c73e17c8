// The picture forms of LOAD and SAVE.
#pragma once

#include <cstdint>

namespace fw {

// LOAD IMAGE | BMP | JPG | PNG ... and SAVE IMAGE | COMPRESSED IMAGE | PNG ...: each takes the statement's text after
// LOAD or SAVE, and returns false, having done nothing, when that starts with none of its keywords.
bool LoadPictureForm(const uint8_t* text);
bool SavePictureForm(const uint8_t* text);

// The forms by themselves, with the text after the keyword.
void cmd_LoadImage(const uint8_t* arguments);
void cmd_LoadJPGImage(const uint8_t* arguments);
void LoadPNG(const uint8_t* arguments);

// Draws a picture file at the top left of the display, as LOAD does without options. `name` is a value, checked as
// a file name and never evaluated.
enum class PictureKind { Bmp, Jpeg, Png };
void ShowPictureFile(const char* name, PictureKind kind);

} // namespace fw
