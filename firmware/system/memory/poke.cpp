// POKE form: memory, a variable's storage, and raw commands to the display panel.
#include "firmware/graphics/display.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/variables.h"
#include "firmware/graphics/panels/i2c_panel.h"
#include "firmware/system/memory/raw_memory.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

// The limits for HRES and VRES both fit the int16_t that PokeDisplay casts to.
constexpr int kSegmentSize = 65536; // of the old form POKE hi, lo, value
constexpr int kMaxPanelArguments = 74;
constexpr int kMaxDisplayWidth = 1920;
constexpr int kMaxDisplayHeight = 1200;

// The value is cut to the size of T, so 257 stored as a byte leaves 1. For uint8_t the remainder
// is always 0, so BYTE takes every address.
template <typename T>
void StoreAligned(Text address_text, Text value_text, const char* misaligned)
{
    const uint32_t address = GetPokeAddr(address_text);
    if (address % sizeof(T) != 0)
        error(misaligned);
    // StoreAt treats a 32-bit value aimed at a DMA register specially, so the WORD form can start
    // or stop a channel where the other sizes only write memory.
    StoreAt(address, static_cast<T>(getinteger(value_text)));
}

void PokeVariable(const Arguments& args, Text name)
{
    const auto value = static_cast<uint8_t>(getinteger(args[2]));
    const Variable variable = FindVariable(name, kMustExist | kWholeArray);
    // A constant is refused here, before the offset is evaluated and before anything is written.
    if (variable.slot->IsConstant())
        StandardError(Err::CannotChangeConstant);
    const auto offset = static_cast<uint32_t>(getinteger(args[1]));
    StoreAt(AddressOf(variable.data) + offset, value);
}

// The forms get the first argument behind its keyword, and all the arguments.
struct PokeForm {
    const char* keyword;
    // Counts the operand behind the keyword too: POKE BYTE addr, value has 2.
    int arguments;
    void (*write)(Text operand, const Arguments& args);
};

// The count is checked before a row's function runs, so VARTBL shows its own message only when it
// is given three arguments.
constexpr PokeForm kForms[] = {
    {"BYTE", 2, [](Text at, const Arguments& args) { StoreAligned<uint8_t>(at, args[1], ""); }},
    {"SHORT", 2,
     [](Text at, const Arguments& args) { StoreAligned<uint16_t>(at, args[1], "Address not divisible by 2"); }},
    {"WORD", 2,
     [](Text at, const Arguments& args) { StoreAligned<uint32_t>(at, args[1], "Address not divisible by 4"); }},
    {"INTEGER", 2,
     [](Text at, const Arguments& args) { StoreAligned<uint64_t>(at, args[1], "Address not divisible by 8"); }},
    {"FLOAT", 2,
     [](Text at, const Arguments& args) {
         const uint32_t address = GetPokeAddr(at);
         if (address % sizeof(double) != 0)
             error("Address not divisible by 8");
         // Unlike INTEGER, the value is read with getnumber, which keeps a fraction, and the 64
         // bits of the double are stored as they are.
         StoreFloatAt(address, getnumber(args[1]));
     }},
    {"VARTBL", 3,
     [](Text, const Arguments&) { error("VARTBL has been removed: use PEEK(VARHEADER var) and POKE VAR"); }},
    {"VAR", 3, [](Text name, const Arguments& args) { PokeVariable(args, name); }},
};

// POKE DISPLAY command [, data]...: straight to the panel's controller, as its bus carries it.
void SendToPanel(Text text)
{
    const Arguments args(text, kMaxPanelArguments);
    if (args.items() == 0)
        return;
    const int type = Option.DISPLAY_TYPE;
    const int64_t command = args.Int(0);
    if (IsParallelPanel(type)) {
        WriteComand(static_cast<int>(command));
        for (int i = 1; i < args.size(); ++i)
            WriteData(static_cast<int>(args.Int(i)));
    } else if (type >= kILI9163 && type <= kSSD1306SPI) {
        spi_write_command(command & 0xFF);
        for (int i = 1; i < args.size(); ++i)
            spi_write_data(args.Int(i) & 0xFF);
    } else if (type >= kSdCardSlowSpeed && type <= kSSD1306I2C32) {
        // Only a lone command goes out over I2C. Data is refused before anything is sent.
        if (args.size() > 1)
            error("UNsupported command");
        I2C_Send_Command(command & 0xFF, true);
    } else {
        error("Display not supported");
    }
}

// POKE DISPLAY HRES n | VRES n | command [, data]...
void PokeDisplay(Text text)
{
    if (Option.DISPLAY_TYPE == kNoDisplay)
        DisplayNotSet();
    // Changes the resolution in use and saves no option.
    if (const Text width = checkstring(text, "HRES"))
        HRes = static_cast<int16_t>(getint(width, 0, kMaxDisplayWidth));
    else if (const Text height = checkstring(text, "VRES"))
        VRes = static_cast<int16_t>(getint(height, 0, kMaxDisplayHeight));
    else
        SendToPanel(text);
}

} // namespace

// POKE BYTE addr, value and the other forms of the table; POKE hi, lo, value writes the byte at hi * 65536 + lo.
void cmd_poke()
{
    // Tested before the arguments are split, because a display command may carry up to
    // kMaxPanelArguments of them and the split below allows three.
    if (const Text rest = checkstring(cmdline, "DISPLAY"))
        return PokeDisplay(rest);

    const Arguments args(cmdline, 3);
    Text operand = args[0];
    // MatchKeyword moves operand past the keyword it finds. Without a match, form is null and the
    // line is the old three-number form.
    const PokeForm* form = MatchKeyword(operand, kForms);
    if (args.size() != (form ? form->arguments : 3))
        StandardError(Err::ArgumentCount);
    if (form)
        return form->write(operand, args);

    const auto value = static_cast<uint8_t>(getinteger(args[2]));
    const auto high = static_cast<uint32_t>(args.Int(0));
    const auto low = static_cast<uint32_t>(args.Int(1));
    // Unsigned arithmetic, so the sum wraps at 32 bits. With hi = 8192 and lo = 16 the address is
    // 0x20000010; a lo of 65536 or more carries into the upper half.
    StoreAt(high * kSegmentSize + low, value);
}

} // namespace fw
