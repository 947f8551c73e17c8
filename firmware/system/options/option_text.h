// The options as text (".opt" files): one "name=value" line for each field that differs from the factory defaults.
// Being by name, it outlasts changes of the record's layout.
#pragma once

#include "firmware/system/options/option_record.h"

#include <string_view>

namespace fw {

void OptionSaveText(int fnbr);

// Makes `record` the defaults with the text's values laid over them. False when the text named unknown fields.
bool OptionLoadText(std::string_view text, OptionRecord& record);

// For a record from outside: makes sure that each text field ends within its length.
void TerminateTextFields(OptionRecord& record);

} // namespace fw
