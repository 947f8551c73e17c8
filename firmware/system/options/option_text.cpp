#include "firmware/system/options/option_text.h"

#include "common/text/ascii.h"
#include "firmware/devices/startup/radio_pins.h"
#include "firmware/interpreter/number_text.h"
#include "firmware/interpreter/string_functions.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/options/option_store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

namespace fw {

namespace {

enum class FieldType : uint8_t { Unsigned, Signed, Float, Text };

struct Field {
    const char* name; // null in an edition whose record lacks the field
    FieldType type;
    uint16_t offset;
    uint16_t length;

    std::span<char> In(OptionRecord& record) const { return {reinterpret_cast<char*>(&record) + offset, length}; }
};

template <typename T>
constexpr FieldType kTypeOf = std::is_array_v<T>            ? FieldType::Text
                              : std::is_floating_point_v<T> ? FieldType::Float
                              : std::is_signed_v<T>         ? FieldType::Signed
                                                            : FieldType::Unsigned;

constexpr bool kNetwork = kEdition.has_network;
constexpr bool kVideo = kEdition.has_video;
constexpr bool kPanelBus = kEdition.has_buffered_panels;
constexpr bool kHdmiPins = kVideo || (kNetwork && !kEdition.is_rp2350);

// In the order of the file's lines.
// clang-format off
#define FIELD_IF(present, name) \
    {(present) ? #name : nullptr, kTypeOf<decltype(Option.name)>, offsetof(OptionRecord, name), sizeof(Option.name)}
#define FIELD(name) FIELD_IF(true, name)
constexpr Field OptionMap[] = {
    FIELD(Autorun), FIELD(Tab), FIELD(Invert), FIELD(Listcase), FIELD(Height), FIELD(Width), FIELD(DISPLAY_TYPE),
    FIELD(DISPLAY_ORIENTATION), FIELD(PIN), FIELD(Baudrate), FIELD(ColourCode), FIELD(MOUSE_CLOCK), FIELD(MOUSE_DATA),
    FIELD(CPU_Speed), FIELD_IF(kNetwork, Telnet), FIELD(DefaultFC), FIELD(DefaultBC), FIELD(KEYBOARD_CLOCK),
    FIELD(KEYBOARD_DATA), FIELD(continuation), FIELD(LOCAL_KEYBOARD), FIELD(KeyboardBrightness), FIELD(special),
    FIELD(DefaultFont), FIELD(KeyboardConfig), FIELD(RTC_Clock), FIELD(RTC_Data), FIELD_IF(kNetwork, TCP_PORT),
    FIELD_IF(kNetwork, ServerResponceTime), FIELD_IF(kPanelBus, LCD_CLK), FIELD_IF(kPanelBus, LCD_MOSI),
    FIELD_IF(kPanelBus, LCD_MISO), FIELD_IF(kVideo, X_TILE), FIELD_IF(kVideo, Y_TILE), FIELD(LCD_CD), FIELD(LCD_CS),
    FIELD(LCD_Reset), FIELD(TOUCH_CS), FIELD(TOUCH_IRQ), FIELD(TOUCH_SWAPXY), FIELD(repeat), FIELD(disabletftp),
    FIELD_IF(!kVideo, TOUCH_XZERO), FIELD_IF(!kVideo, TOUCH_YZERO), FIELD_IF(!kVideo, TOUCH_XSCALE),
    FIELD_IF(!kVideo, TOUCH_YSCALE), FIELD_IF(kHdmiPins, HDMIclock), FIELD_IF(kHdmiPins, HDMId0),
    FIELD_IF(kHdmiPins, HDMId1), FIELD_IF(kHdmiPins, HDMId2), FIELD(SD_CS), FIELD(SYSTEM_MOSI), FIELD(SYSTEM_MISO),
    FIELD(SYSTEM_CLK), FIELD(DISPLAY_BL), FIELD(DISPLAY_CONSOLE), FIELD(TOUCH_Click), FIELD(LCD_RD), FIELD(AUDIO_L),
    FIELD(AUDIO_R), FIELD(AUDIO_SLICE), FIELD(SDspeed), FIELD(TOUCH_CAP), FIELD(SSD_DATA), FIELD(THRESHOLD_CAP),
    FIELD(audio_i2s_data), FIELD(audio_i2s_bclk), FIELD(LCDVOP), FIELD(I2Coffset), FIELD(NoHeartbeat), FIELD(Refresh),
    FIELD(SYSTEM_I2C_SDA), FIELD(SYSTEM_I2C_SCL), FIELD(RTC), FIELD(PWM), FIELD(INT1pin), FIELD(INT2pin),
    FIELD(INT3pin), FIELD(INT4pin), FIELD(SD_CLK_PIN), FIELD(SD_MOSI_PIN), FIELD(SD_MISO_PIN), FIELD(SerialConsole),
    FIELD(SerialTX), FIELD(SerialRX), FIELD(numlock), FIELD(capslock), FIELD(AUDIO_CLK_PIN), FIELD(AUDIO_MOSI_PIN),
    FIELD(SYSTEM_I2C_SLOW), FIELD(AUDIO_CS_PIN), FIELD_IF(kNetwork, UDP_PORT),
    FIELD_IF(kNetwork, UDPServerResponceTime), FIELD_IF(kNetwork, hostname), FIELD_IF(kNetwork, ipaddress),
    FIELD_IF(kNetwork, mask), FIELD_IF(kNetwork, gateway), FIELD_IF(!kNetwork, mousespeed), FIELD(GPSBaudx),
    FIELD(GPSRX), FIELD(GPSTX), FIELD(heartbeatpin), FIELD(PSRAM_CS_PIN), FIELD_IF(kHasRadioPins, CYW43_ON),
    FIELD_IF(kHasRadioPins, CYW43_D), FIELD_IF(kHasRadioPins, CYW43_CS), FIELD_IF(kHasRadioPins, CYW43_CLK),
    FIELD(BGR), FIELD(NoScroll), FIELD(CombinedCS), FIELD(USBKeyboard), FIELD(VGA_HSYNC), FIELD(VGA_BLUE),
    FIELD(AUDIO_MISO_PIN), FIELD(AUDIO_DCS_PIN), FIELD(AUDIO_DREQ_PIN), FIELD(AUDIO_RESET_PIN), FIELD(SSD_DC),
    FIELD(SSD_WR), FIELD(SSD_RD), FIELD(SSD_RESET), FIELD(BackLightLevel), FIELD(NoReset), FIELD(AllPins),
    FIELD(modbuff), FIELD(RepeatStart), FIELD(RepeatRate), FIELD(modbuffsize), FIELD(F1key), FIELD(F5key),
    FIELD(F6key), FIELD(F7key), FIELD(F8key), FIELD(F9key), FIELD(SSID), FIELD(PASSWORD), FIELD(platform),
    FIELD(BACKLIGHT_KBD), FIELD(BACKLIGHT_LCD), FIELD(GPSBaud), FIELD(wifi_country_code), FIELD(MaxCtrls),
    FIELD(Resolution), FIELD(Multi), FIELD(Compile), FIELD(PrintScreenFormat),
};
#undef FIELD
#undef FIELD_IF
// clang-format on

// Each escape's letter, and the character that it stands for.
constexpr std::string_view kEscapeLetters = "rnt\"\\";
constexpr std::string_view kEscapedCharacters = "\r\n\t\"\\";

// --- Writing

int64_t IntegerOf(const Field& field, std::span<const char> bytes)
{
    int64_t value = 0;
    std::memcpy(&value, bytes.data(), bytes.size());
    const int unused_bits = 64 - 8 * bytes.size();
    return field.type == FieldType::Signed ? value << unused_bits >> unused_bits : value;
}

void WriteQuoted(std::span<const char> bytes, int fnbr)
{
    FilePutChar('"', fnbr);
    for (const char c : std::string_view(bytes.data(), strnlen(bytes.data(), bytes.size()))) {
        char text[8] = {c};
        if (const size_t escape = kEscapedCharacters.find(c); escape != std::string_view::npos)
            std::sprintf(text, "\\%c", kEscapeLetters[escape]);
        else if (c < ' ' || c > '~')
            std::sprintf(text, "\\x%02X", uint8_t(c));
        FilePutText(text, fnbr);
    }
    FilePutChar('"', fnbr);
}

void WriteValue(const Field& field, std::span<const char> bytes, int fnbr)
{
    char number[kNumberTextSize];
    if (field.type == FieldType::Text)
        WriteQuoted(bytes, fnbr);
    else if (field.type == FieldType::Float)
        FilePutText(FloatToStr(number, *reinterpret_cast<const float*>(bytes.data())), fnbr);
    else
        FilePutText(IntToStr(number, IntegerOf(field, bytes)), fnbr);
}

// --- Reading

// Takes what follows a backslash off `text`; -1 for an "x" without its two digits, which stands for nothing.
int TakeEscape(std::string_view& text)
{
    const char letter = text.front();
    text.remove_prefix(1);
    if (letter != 'x') {
        const size_t escape = kEscapeLetters.find(letter);
        return uint8_t(escape == std::string_view::npos ? letter : kEscapedCharacters[escape]);
    }
    if (text.size() < 2 || common::HexDigitValue(text[0]) < 0 || common::HexDigitValue(text[1]) < 0)
        return -1;
    const int byte = common::HexDigitValue(text[0]) * 16 + common::HexDigitValue(text[1]);
    text.remove_prefix(2);
    return byte;
}

void ReadText(std::string_view value, std::span<char> bytes)
{
    if (value.starts_with('"')) {
        value.remove_prefix(1);
        value = value.substr(0, value.rfind('"'));
    }
    std::ranges::fill(bytes, 0);
    for (size_t length = 0; !value.empty() && length + 1 < bytes.size();) {
        int c = uint8_t(value.front());
        value.remove_prefix(1);
        if (c == '\\' && !value.empty())
            c = TakeEscape(value);
        if (c >= 0)
            bytes[length++] = c;
    }
}

// Decimal, hexadecimal after "0x" or octal after "0", as far as the text makes sense.
int64_t ReadInteger(std::string_view value)
{
    char digits[32] = {};
    value.copy(digits, sizeof digits - 1);
    return std::strtoll(digits, nullptr, 0);
}

void ReadValue(const Field& field, std::string_view value, std::span<char> bytes)
{
    if (field.type == FieldType::Text) {
        ReadText(value, bytes);
    } else if (field.type == FieldType::Float) {
        *reinterpret_cast<float*>(bytes.data()) = LeadingFloat(value);
    } else {
        const int64_t number = ReadInteger(value);
        std::memcpy(bytes.data(), &number, bytes.size());
    }
}

// False when the line names an unknown field.
bool ReadLine(std::string_view line, OptionRecord& record)
{
    const size_t equals = line.find('=');
    if (common::TrimLeft(line).starts_with('#') || equals == std::string_view::npos)
        return true;
    const std::string_view name = common::Trim(line.substr(0, equals));
    for (const Field& field : OptionMap) {
        if (field.name && field.name == name) {
            ReadValue(field, common::TrimLeft(line.substr(equals + 1)), field.In(record));
            return true;
        }
    }
    return false;
}

} // namespace

void OptionSaveText(int fnbr)
{
    OptionRecord defaults;
    BuildDefaultOptions(&defaults);
    OptionRecord configured = ConfiguredOptions();
    FilePutText("# Corvalis option configuration\r\n"
                "# Restored by name onto factory defaults; safe across firmware versions.\r\n",
                fnbr);
    for (const Field& field : OptionMap) {
        if (!field.name || std::ranges::equal(field.In(configured), field.In(defaults)))
            continue;
        FilePutText(field.name, fnbr);
        FilePutChar('=', fnbr);
        WriteValue(field, field.In(configured), fnbr);
        FilePutText("\r\n", fnbr);
    }
}

bool OptionLoadText(std::string_view text, OptionRecord& record)
{
    BuildDefaultOptions(&record);
    bool all_known = true;
    while (!text.empty()) {
        const std::string_view line = text.substr(0, text.find('\n'));
        all_known &= ReadLine(line, record);
        text.remove_prefix(std::min(line.size() + 1, text.size()));
    }
    return all_known;
}

void TerminateTextFields(OptionRecord& record)
{
    for (const Field& field : OptionMap) {
        if (field.name && field.type == FieldType::Text)
            field.In(record).back() = 0;
    }
}

} // namespace fw
