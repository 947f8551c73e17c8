// The forms of PLAY, for the statement's entry to hand each its turn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/interpreter/sound/mixer.h"

namespace host {

// PLAY's text after the keyword.
void StmtPlay();

// A SUB or label name for an interrupt; empty, with the error raised, when the program has none of that name.
std::string ScanPlayInterruptName();

// A number rounded to the nearest integer, halves away from zero.
int64_t EvalRoundedNumber();

// Numbers in the status texts of PLAY: up to ten decimals.
std::string PlayNumberText(double x);

class ArrayRef;

// Copies a PLAY SAMPLE array into voice `row` (0 left, 1 right): the count, or 0 after an error.
int64_t CopySampleArray(int row, const ArrayRef& array);

// The sound of sample n (1..31) of the module that plays; 0 when it cannot be cut out.
SoundHandle ExtractModSampleAsWav(int n);

// The forms of files, modules, speech and MIDI; false when the name is none of them.
bool RunPlaySourceForm(const std::string& form);

} // namespace host
