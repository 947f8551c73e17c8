// Choosing the simulated board, from the menus and at start-up.
#pragma once

#include "host/toolkit/menus.h"

namespace host {

// Reads the catalogue and chooses the board of the settings, or else the first.
void LoadBoardCatalogue();

// False for an index that names no available board.
bool SelectBoardByIndex(int index);

// An item for each board of the catalogue.
ui::Menu BuildBoardMenu();

} // namespace host
