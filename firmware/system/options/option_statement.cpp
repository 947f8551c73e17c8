// OPTION: finds the form in the tables of option_forms.h.

#include "firmware/system/options/option_forms.h"

#include "firmware/editions/edition.h"

#include <algorithm>

namespace fw {

namespace {

constexpr OptionForms kNoForms;

// The display's come first, so that DEFAULT COLOURS is not taken for DEFAULT.
constexpr const OptionForms* kTables[] = {
    &kDisplayOptions, &kRunTimeOptions, &kGeneralOptions, &kConsoleOptions,
    &kBusOptions,     &kAudioOptions,   &kFileOptions,    kEdition.has_network ? &kNetworkOptions : &kNoForms,
    kEdition.has_usb_host ? &kUsbOptions : &kNoForms,
};

} // namespace

void cmd_option()
{
    for (const OptionForms* table : kTables) {
        for (const OptionForm& form : *table) {
            const Text arguments = form.run ? checkstring(cmdline, form.keyword) : nullptr;
            if (!arguments)
                continue;
            if (form.allowed == Allowed::AtPrompt)
                RequirePrompt();
            return form.run(arguments);
        }
    }
    InvalidOption();
}

void InvalidOption()
{
    RequirePrompt();
    error("Invalid Option");
}

void RequirePrompt()
{
    if (CurrentLinePtr)
        StandardError(Err::InvalidInProgram);
}

bool GetOnOff(Text text)
{
    return GetKeyword(text, kOnOff);
}

bool GetEnabled(Text text)
{
    return checkstring(text, "ENABLE") || (!checkstring(text, "DISABLE") && GetOnOff(text));
}

void GetOptionText(Text text, std::span<char> field)
{
    const std::string_view value = getCstring(text);
    if (value.size() >= field.size())
        StandardError(Err::MaximumCharacters, field.size() - 1);
    std::ranges::fill(field, 0);
    std::ranges::copy(value, field.begin());
}

} // namespace fw
