// The data folders beside the program. Each path ends in "/"; neither function creates anything.
#pragma once

#include <string>

namespace host {

// The board list and the keyword files. Empty when the folder lacks common.txt.
std::string GetCommandsFolder();

// The core libraries, their flash images and their read-me.
std::string GetAppFolder();

// The folder with a closing "/". An empty text stays empty.
std::string WithClosingSlash(std::string folder);

} // namespace host
