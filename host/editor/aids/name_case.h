// Keeps the spelling tidy: keywords in capitals, and routines and variables as they are declared.
#pragma once

namespace host {

// Brings g_DeclaredNames and the colours up to date, if the text has changed since the last time.
void NoteTextChanged();
void RefreshDeclaredNames();

// For a text that has just been loaded: its spellings are taken as they are.
void AdoptDeclaredNames();

// The word that ends at the position, which the user has just finished.
void CapitaliseWordBefore(int end);

// A line that the user has edited and left.
void TidyLineCase(int line);

// Makes the uses follow each declaration that is new or respelled, unless the caret is still on it.
void FollowChangedDeclarations();

// Options > Capitalise Keywords Now.
void CapitaliseAllKeywords();

// The present change of the text is one of these, and not the user's.
bool IsRespelling();

} // namespace host
