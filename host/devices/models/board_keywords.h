// The commands and functions that the chosen board's firmware accepts, read from the commands folder.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// From an upper-case keyword to its syntax text, which holds the command's sub-keywords.
using KeywordTable = std::map<std::string, std::string, std::less<>>;

inline KeywordTable g_BoardCommands;
inline KeywordTable g_BoardFunctions;

// False when the keyword files are missing: then every keyword that Quillon knows is allowed.
inline bool g_BoardKeywordsLoaded = false;

// Grows whenever the tables are replaced, so that whoever caches an answer from them can tell.
inline unsigned g_BoardKeywordsVersion = 0;

// Adds one file of the commands folder to the tables. False when it cannot be read.
bool LoadCommandListFile(std::string_view name);

// Replaces the tables with common.txt and the given files, for the board in g_Board.
// Returns the files that could not be read.
std::vector<std::string> LoadBoardKeywords(const std::vector<std::string>& files);

} // namespace host
