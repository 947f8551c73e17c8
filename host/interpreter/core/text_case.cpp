/*
 * Changes letter case one 16-bit unit at a time through the wide-character facet of a fixed
 * locale. Both public functions pass a facet call to one shared loop, which decides whether the
 * mapped unit may replace the old one.
 */
#include "host/interpreter/core/text_case.h"

#include <locale>
#include <stdexcept>

namespace host {
namespace {

// Unicode's own mappings, whatever the user's language is.
const std::ctype<wchar_t>& Letters()
{
    // Static, because the facet reference returned below is valid only while some locale object
    // holds the facet.
    static const std::locale locale = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return std::use_facet<std::ctype<wchar_t>>(locale);
}

template <class Map>
std::u16string MapUnits(std::u16string_view text, Map map)
{
    std::u16string result(text);
    for (char16_t& unit : result) {
        const wchar_t mapped = map(unit);
        // A unit up to 0xFF may not leave that range: the capital of 0xFF is 0x178, so 0xFF stays
        // as it is.
        if (mapped <= (unit <= 0xFF ? 0xFF : 0xFFFF))
            unit = static_cast<char16_t>(mapped);
    }
    return result;
}

} // namespace

std::u16string UpperCaseText(std::u16string_view text)
{
    return MapUnits(text, [&letters = Letters()](wchar_t c) { return letters.toupper(c); });
}

std::u16string LowerCaseText(std::u16string_view text)
{
    return MapUnits(text, [&letters = Letters()](wchar_t c) { return letters.tolower(c); });
}

} // namespace host
