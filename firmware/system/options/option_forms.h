// The forms of the OPTION statement: one table a topic. A driver with options of its own adds rows to one of them, or
// a table to the list in option_statement.cpp. Within a table, "KEYBOARD PINS" must stand before "KEYBOARD".
#pragma once

#include "firmware/interpreter/basic.h"
#include "firmware/system/edition_steps.h"

#include <span>

namespace fw {

enum class Allowed : bool { Anywhere, AtPrompt };

struct OptionForm {
    const char* keyword;
    void (*run)(Text arguments); // null in an edition without the form: see OnlyIf
    Allowed allowed = Allowed::Anywhere;
};

using OptionForms = std::span<const OptionForm>;

extern const OptionForms kRunTimeOptions; // last until the next RUN or restart
extern const OptionForms kGeneralOptions;
extern const OptionForms kConsoleOptions;
extern const OptionForms kDisplayOptions;
extern const OptionForms kBusOptions;
extern const OptionForms kAudioOptions;
extern const OptionForms kNetworkOptions;
extern const OptionForms kFileOptions;
extern const OptionForms kUsbOptions; // the USB-host editions

// The error for words that make no option.
[[noreturn]] void InvalidOption();

// "Invalid in a program", for a form that is only partly allowed there.
void RequirePrompt();

constexpr KeywordValue<bool> kOnOff[] = {{"ON", true}, {"OFF", false}};

// ON or OFF; anything else is a syntax error.
bool GetOnOff(Text text);

// The same with ENABLE and DISABLE as synonyms.
bool GetEnabled(Text text);

// The value of the word at `text`, for the forms in which any other word makes the whole option unknown.
template <typename Table>
auto GetOptionWord(Text text, const Table& words)
{
    const auto* row = MatchKeyword(text, words);
    if (!row)
        InvalidOption();
    return row->value;
}

// Copies a string argument into a text field of the record; "Maximum % characters".
void GetOptionText(Text text, std::span<char> field);

} // namespace fw
