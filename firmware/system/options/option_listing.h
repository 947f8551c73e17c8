// OPTION LIST: the options that differ from the usual, as the statements that would set them.
#pragma once

#include <initializer_list>

namespace fw {

void printoptions();

// For a driver that adds a step to the table in option_listing.cpp.

// Starts a line: "OPTION ", the keyword and a space.
void BeginOptionLine(const char* keyword);
void PrintPinNames(std::initializer_list<int> pins, const char* separator = ",");
void EndOptionLine();

// Whole lines.
void ListOption(const char* keyword, const char* word);
void ListOption(const char* keyword, int number);
void ListOption(const char* keyword, int first, int second);
void ListPinOption(const char* keyword, std::initializer_list<int> pins);

} // namespace fw
