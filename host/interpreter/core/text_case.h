// Letter case for BASIC strings: unit by unit, so the length never changes and a byte stays a byte.
#pragma once

#include <string>
#include <string_view>

namespace host {

std::u16string UpperCaseText(std::u16string_view text);
std::u16string LowerCaseText(std::u16string_view text);

} // namespace host
