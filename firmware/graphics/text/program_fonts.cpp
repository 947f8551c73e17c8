// The fonts that DEFINEFONT blocks of the library and the program carry, entered in the font table whenever the
// interpreter prepares the program.
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

// Enters an image's fonts in the font table.
void RegisterFonts(Text image)
{
    for (const BinaryRecord& record : SplitImage(image)) {
        if (record.IsFont())
            FontTable[record.key % kFontSlots] = record.Data();
    }
}

const uint8_t* FontData(int font_code)
{
    return FontTable[FontNumberOf(font_code) - 1];
}

// `old_data` is what the current font was drawn from before the table changed.
void FontsChanged(const uint8_t* old_data)
{
    const int fallback = FontData(Option.DefaultFont) ? Option.DefaultFont : FontCode(1);
    if (!FontData(gui_font))
        SetFont(fallback);
    else if (FontData(gui_font) != old_data)
        SetFont(gui_font);
    if (!FontData(PromptFont))
        PromptFont = fallback;
}

} // namespace

void LoadProgramFonts(Text library, Text program)
{
    const uint8_t* old_font = FontData(gui_font);
    initFonts();
    if (library)
        RegisterFonts(library);
    RegisterFonts(program);
    FontsChanged(old_font);
}

void ForgetProgramFonts()
{
    const uint8_t* old_font = FontData(gui_font);
    initFonts();
    FontsChanged(old_font);
}

} // namespace fw
