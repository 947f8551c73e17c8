/*
 * Moves values between variables and one group of the settings file, in whichever direction the
 * group was made for. A Bind function calls Read and then Write, and one of the two does nothing,
 * so the same chain of calls loads at the start and saves at the end. When reading, a missing key
 * leaves its variable alone.
 */
#include "host/toolkit/settings.h"

#include "common/text/split.h"
#include "platform/secrets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ui {
namespace {

constexpr int kSmallestFont = 6;
constexpr int kLargestFont = 72;

// What does not parse is 0.
template <class Number>
Number ParseNumber(std::string_view text)
{
    // std::from_chars does not accept a leading plus sign.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    Number number = 0;
    // Parsing stops at the first character that does not fit, so "12px" gives 12. On failure or
    // overflow the number stays 0.
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

std::string FormatDecimal(double number)
{
    // Fixed notation can be long: the largest double has 309 digits before the point, and the
    // smallest needs 324 places after it. With sign, zero and point that is 327 characters, within
    // the 340 here.
    char digits[std::numeric_limits<double>::max_exponent10 + 32];
    return {digits, std::to_chars(digits, std::end(digits), number, std::chars_format::fixed).ptr};
}

} // namespace

std::optional<std::string> SettingsGroup::Read(std::string_view key) const
{
    return reading_ ? file_.Find(name_, key) : std::nullopt;
}

SettingsGroup& SettingsGroup::Write(std::string_view key, std::string_view text)
{
    if (!reading_)
        file_.Set(name_, key, text);
    return *this;
}

SettingsGroup& SettingsGroup::Bind(std::string_view key, std::string& text)
{
    text = Read(key).value_or(text);
    return Write(key, text);
}

SettingsGroup& SettingsGroup::Bind(std::string_view key, bool& flag)
{
    if (const auto text = Read(key))
        flag = ParseNumber<int64_t>(*text) != 0;
    return Write(key, flag ? "1" : "0");
}

SettingsGroup& SettingsGroup::Bind(std::string_view key, int& number)
{
    return Bind(key, number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

SettingsGroup& SettingsGroup::Bind(std::string_view key, int& number, int minimum, int maximum)
{
    if (const auto text = Read(key)) {
        // Parsed in 64 bits, so that 3000000000 is seen to be out of range and rejected instead of
        // wrapping round. Text that is no number counts as 0 and is taken if the range includes 0.
        if (const auto stored = ParseNumber<int64_t>(*text); stored >= minimum && stored <= maximum)
            number = int(stored);
    }
    return Write(key, std::to_string(number));
}

SettingsGroup& SettingsGroup::Bind(std::string_view key, double& number)
{
    if (const auto text = Read(key)) {
        // std::from_chars also accepts "inf" and "nan", which must not reach the variable.
        if (const auto stored = ParseNumber<double>(*text); std::isfinite(stored))
            number = stored;
    }
    return Write(key, FormatDecimal(number));
}

SettingsGroup& SettingsGroup::Bind(std::string_view key, Colour& colour)
{
    int packed = colour.Bgr();
    // The variable already holds the present colour, so a stored number out of range gives that
    // same colour back.
    Bind(key, packed, 0, kWhite.Bgr());
    colour = Colour::FromBgr(packed);
    return *this;
}

SettingsGroup& SettingsGroup::BindFont(std::string_view prefix, Font& font, std::string_view suffix)
{
    // A prefix "Code" and a suffix "2" give "CodeFontName2".
    const auto key = [&](const char* middle) { return std::string(prefix) + middle + std::string(suffix); };
    if (const auto name = Read(key("FontName")); name && !name->empty())
        font.name = *name;
    return Write(key("FontName"), font.name)
        .Bind(key("FontSize"), font.points, kSmallestFont, kLargestFont)
        .Bind(key("FontStyle"), font.style);
}

SettingsGroup& SettingsGroup::BindList(std::string_view key, std::vector<std::string>& items, char separator,
                                       size_t limit)
{
    if (const auto text = Read(key)) {
        items = common::Split(*text, separator);
        // Done before the limit is applied, so that empty items do not use it up: "a,,b,c" with a
        // limit of 2 gives a and b.
        std::erase(items, "");
        // Without the minimum, resize would pad a short list with empty items.
        items.resize(std::min(items.size(), limit));
    }
    return Write(key, common::Join(items, {&separator, 1}));
}

SettingsGroup& SettingsGroup::BindSecret(std::string_view key, std::string& text)
{
    // A value found in plain text is sealed when the settings are next written.
    if (const auto stored = Read(key))
        text = platform::UnprotectSecret(*stored).value_or(*stored);
    // A secret that cannot be protected is left out rather than written in the clear.
    if (const auto sealed = reading_ ? std::nullopt : platform::ProtectSecret(text))
        Write(key, *sealed);
    return *this;
}

} // namespace ui
