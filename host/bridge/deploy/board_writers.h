// The three ways in which Check and Deploy writes a program into a real board, and the read-back that compares what
// the board lists with what was sent. Each talks over g_TransferPort, logs what it does and honours Cancel.
// `text` has LF line ends; `crunch` asks the board to store the program without comments and spare spaces.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Each is true when the board took the whole text and came back without an error.
bool SendByXmodem(std::string_view text, bool crunch);
bool SendByZmodem(std::string_view text, bool crunch, std::string_view file_name);
bool WriteByAutosave(std::string_view text, bool crunch, int line_delay_ms);

// The number of lines that differ, or -1 when no listing came back; `matches` grows by the equal ones.
int CompareByListAll(std::string_view text, int& matches, bool crunch);

std::string StripTrailingComment(std::string_view line);
std::string NormaliseListLine(std::string_view line);

// Every LF as CR LF, and CR LF at the end, as bytes of the serial line.
std::string PrepareTransferImage(std::string_view text);

// Shows the progress of the write in step row 3.
void ShowWriteProgress(std::string_view text);

} // namespace host
