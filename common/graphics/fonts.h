// The boards' bitmap fonts, for both engines.
//
// A font is four header bytes (width, height, first character, count) and then its glyphs. A glyph is its rows one
// after the other without padding, most significant bit first. DEFINEFONT blocks have the same form.
#pragma once

#include <array>
#include <cstdint>

namespace common {

inline constexpr int kBuiltInFontCount = 9;

// Font n is entry n - 1. Fonts 1 and 4 hold code page 437, font 6 only the digits and the colon.
extern const std::array<const uint8_t*, kBuiltInFontCount> kBuiltInFonts;

// Reads font data that lies elsewhere.
class FontView {
public:
    static constexpr int kHeaderSize = 4;

    constexpr explicit FontView(const uint8_t* data) : data_(data) {}

    constexpr int Width() const { return data_[0]; }
    constexpr int Height() const { return data_[1]; }
    constexpr int FirstCharacter() const { return data_[2]; }
    constexpr int CharacterCount() const { return data_[3]; }

    constexpr bool Has(int character) const
    {
        return character >= FirstCharacter() && character < FirstCharacter() + CharacterCount();
    }

    // Both of these need a character that the font has.
    constexpr const uint8_t* Glyph(int character) const
    {
        return data_ + kHeaderSize + (character - FirstCharacter()) * Width() * Height() / 8;
    }
    constexpr bool IsSet(int character, int column, int row) const
    {
        const int bit = row * Width() + column;
        return (Glyph(character)[bit / 8] & (0x80 >> bit % 8)) != 0;
    }

private:
    const uint8_t* data_;
};

} // namespace common
