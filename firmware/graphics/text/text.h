// Characters and justified strings on the display.
#pragma once

#include <cstdint>
#include <string_view>

namespace fw {

enum class Horizontal : uint8_t { Left, Centre, Right };
enum class Vertical : uint8_t { Top, Middle, Bottom };
enum class TextOrientation : uint8_t { Normal, Stacked, Inverted, Up, Down };

struct Justification {
    Horizontal horizontal = Horizontal::Left;
    Vertical vertical = Vertical::Top;
    TextOrientation orientation = TextOrientation::Normal;
};

// The top-left corner of the next character cell; also the pen of LINE and PIXEL.
extern int16_t CurrentX, CurrentY;

// Set by @( ) for the rest of one PRINT. The other values from 0 to 7 draw normally.
enum PixelMode : int { kPixelModeTransparent = 1, kPixelModeReverse = 2, kPixelModeReverseTransparent = 5 };
extern int PrintPixelMode;

// Draws at the text position and advances it.
void GUIPrintChar(int font, int foreground, int background, uint8_t character,
                  TextOrientation orientation = TextOrientation::Normal);

// While a format box is being drawn, the byte `kReverseNextCharacter` is not printed but swaps the next one's colours.
inline constexpr uint8_t kReverseNextCharacter = 255;
void GUIPrintString(int x, int y, int font, Justification justification, int foreground, int background,
                    std::string_view text);

// Reads letters such as "CM" or "LTU", and sets the members whose letters are present. False for other text.
bool GetJustification(std::string_view letters, Justification& justification);

// The same for an argument of a statement, written without quotes.
bool GetJustificationArg(const uint8_t* argument, Justification& justification);

// A justification argument in either form, quoted or not; raises "Justification".
Justification EvaluateJustification(const uint8_t* argument);

} // namespace fw
