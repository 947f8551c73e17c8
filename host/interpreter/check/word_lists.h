// The words that the checker must not take for names of the program's own. All are in upper case.
#pragma once

#include <string_view>

namespace host {

// A keyword of the host interpreter or of the chosen board, or a word that may stand in any statement.
bool IsLanguageWord(std::string_view word);

// A command of the chosen board, or one that another board has and that is too likely a name to let pass.
bool IsCommandOfSomeBoard(std::string_view word);

// A word that has a meaning only in the statement with this keyword.
bool IsSubKeyword(std::string_view statement_keyword, std::string_view word);

// A word that has a meaning only after that one.
bool IsSecondWord(std::string_view previous, std::string_view word);

// A function such as KX.INFO whose first argument begins with bare words.
bool TakesBareWords(std::string_view function);

} // namespace host
