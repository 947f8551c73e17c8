/*
 * Goes through a program's text word by word and gives the first reason why the core cannot run
 * it, or an empty string. FindFeatureBeyondCore puts the text in upper case once and hands its
 * lines to a FeatureScan, whose ScanLine cuts them into words for Judge. Judge first lets through
 * what the core's abilities or the word before it excuse, and looks the rest up in the lists of
 * obstacles last, so the order of its tests decides the result. The words are views into the
 * upper-case copy, which has to outlive the scan.
 */
#include "host/bridge/engine/feature_scan.h"

#include "common/text/split.h"
#include "host/interpreter/text/source_line.h"

namespace host {
namespace {

using source::IsOneOf;

constexpr std::string_view kHostOnlyWords = "IMAGE MOUSE GAMEPAD KEYBOARD CSUB SLAVE BITBANG DEVICE";
constexpr std::string_view kDisplayWords =
    "TEXT BOX CIRCLE PIXEL RBOX ARC TRIANGLE POLYGON BLIT SPRITE FRAMEBUFFER COLOUR "
    "COLOR FONT MODE TILE MAP TURTLE DRAW3D MANDELBROT GETSCANLINE DEFINEFONT";
constexpr std::string_view kTouchWords = "TOUCH GUI CTRLVAL";
constexpr std::string_view kNetworkWords = "WEB TCP UDP MQTT NTP WIFI";
// Statements whose device the core reaches over the system I2C bus, which it refuses to use before it is set.
constexpr std::string_view kSystemI2cWords = "RTC CAMERA";
// Compared as prefixes, because the text after DEVICE or BITBANG is joined without blanks and runs
// on into the arguments.
constexpr std::string_view kCoreDevices[] = {"WS2812",    "BITSTREAM", "LCD",   "KEYPAD", "CAMERA",   "SERIALTX",
                                             "SERIALOUT", "SERIALRX",  "HUMID", "WII",    "NUNCHUCK", "CLASSIC"};

// A word in its place; all three are in upper case.
struct Word {
    std::string_view previous; // ":" after a colon, empty at the start of the line
    std::string_view text;
    std::string_view rest; // of the line

    bool BeginsStatement() const { return previous.empty() || previous == ":"; }

    // The next few characters without blanks, enough to tell what DEVICE is applied to.
    std::string Lookahead() const { return common::Join(common::SplitWords(rest.substr(0, 16)), ""); }

    // MOUSE, or DEVICE(MOUSE
    bool Names(const std::string& device) const
    {
        return text == device || (text == "DEVICE" && Lookahead().starts_with("(" + device));
    }
};

bool IsWordChar(char ch)
{
    return source::IsIdentifierChar(ch) || source::IsSuffix(ch) || ch == '#';
}

bool IsCoreDeviceKeyword(std::string_view text)
{
    if (text.starts_with('('))
        text.remove_prefix(1);
    return std::ranges::any_of(kCoreDevices, [&](std::string_view device) { return text.starts_with(device); });
}

class FeatureScan {
public:
    FeatureScan(const CoreAbilities& core, bool uses_usb_info) : core_(core), uses_usb_info_(uses_usb_info) {}

    std::string ScanLine(std::string_view line) const
    {
        std::string_view previous;
        for (size_t at = 0; at < line.size() && line[at] != '\'';) {
            const size_t end = std::find_if_not(line.begin() + at, line.end(), IsWordChar) - line.begin();
            if (end == at) {
                // Other punctuation leaves previous alone, so in KX.INFO(TOUCH the word before
                // TOUCH is still KX.INFO.
                if (line[at] == ':')
                    previous = ":";
                // A string is jumped over whole, so its words are not judged: in PRINT "CIRCLE"
                // the quotes are at 6 and 13, and the scan goes on at 14. Without a closing quote,
                // at ends up one past the line's length and the loop stops.
                at = 1 + (line[at] == '"' ? std::min(line.find('"', at + 1), line.size()) : at);
                continue;
            }
            const Word word{previous, line.substr(at, end - at), line.substr(end)};
            if (word.text == "REM" && word.BeginsStatement())
                break;
            if (std::string reason = Judge(word); !reason.empty())
                return reason;
            previous = word.text;
            at = end;
        }
        return "";
    }

private:
    std::string Judge(const Word& word) const
    {
        // KX.INFO(USB anywhere in the program excuses GAMEPAD throughout it, even with a foreign
        // pad connected.
        if (IsHarmlessSubKeyword(word) || (uses_usb_info_ && word.Names("GAMEPAD")))
            return "";
        // Must come before IsDeviceOfCore, which accepts GAMEPAD on any core with USB devices.
        if (core_.usb_devices && core_.has_foreign_gamepad && word.Names("GAMEPAD"))
            return "uses GAMEPAD with a pad that isn't PS4 type (the gamepad window)";
        if (IsDeviceOfCore(word))
            return "";
        if (core_.usb_devices && word.text == "KEYDOWN")
            return "uses KEYDOWN: held keys don't reach the core's USB keyboard yet";
        // Only at the start of a statement: in DEVICE CAMERA the word before is DEVICE, and that
        // one has been judged by itself.
        if (!core_.system_i2c && word.BeginsStatement() && IsOneOf(word.text, kSystemI2cWords))
            return "uses " + std::string(word.text) +
                   ": for the core, type OPTION SYSTEM I2C and its pins in the Command box";
        return !IsOneOf(word.previous, "KX.INFO KX.INFO$") && IsBeyondCore(word) ? "uses " + std::string(word.text)
                                                                                 : "";
    }

    // The second word of a statement that the core has, which would be an obstacle anywhere else. FRAME's words
    // (BOX, CLS, COLOUR...) draw character cells on the console, which every core has.
    bool IsHarmlessSubKeyword(const Word& word) const
    {
        if (word.previous == "FRAME")
            return true;
        if (word.previous == "GAMEPAD")
            return IsOneOf(word.text, "COLOUR COLOR");
        // With a display the display words pass anyway, so this excuses words from the other
        // lists.
        return core_.display && IsOneOf(word.previous, "FRAMEBUFFER SPRITE BLIT");
    }

    bool IsDeviceOfCore(const Word& word) const
    {
        if (word.Names("MOUSE"))
            return core_.usb_devices || core_.ps2_mouse;
        if (word.Names("GAMEPAD") || word.text == "KEYBOARD")
            return core_.usb_devices;
        return core_.sensors && IsOneOf(word.text, "DEVICE BITBANG") && IsCoreDeviceKeyword(word.Lookahead());
    }

    bool IsBeyondCore(const Word& word) const
    {
        if (word.text == "LINE") {
            const bool draws = (word.BeginsStatement() || IsOneOf(word.previous, "THEN ELSE")) &&
                               !common::TrimLeft(word.rest).starts_with("INPUT");
            return draws && !core_.display;
        }
        return IsOneOf(word.text, kHostOnlyWords) || (!core_.display && IsOneOf(word.text, kDisplayWords)) ||
               (!core_.touch && IsOneOf(word.text, kTouchWords)) ||
               (!core_.network && IsOneOf(word.text, kNetworkWords));
    }

    // Held by reference, so the caller's abilities must outlive the scan.
    const CoreAbilities& core_;
    bool uses_usb_info_;
};

} // namespace

std::string FindFeatureBeyondCore(std::string_view program, const CoreAbilities& core)
{
    const std::string upper = common::UpperCase(program);
    // Blanks are taken out first, so that KX.INFO( USB is found too.
    const FeatureScan scan(core, common::ReplaceAll(upper, " ", "").find("KX.INFO(USB") != std::string::npos);
    std::string reason;
    // The callback cannot stop the walk, so once there is a reason the later lines are passed over
    // without a scan.
    source::ForEachLine(upper, [&](std::string_view line, int) {
        if (reason.empty())
            reason = scan.ScanLine(line);
    });
    return reason;
}

} // namespace host
