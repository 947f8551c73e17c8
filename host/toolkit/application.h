// Starting and stopping the toolkit. Everything in it belongs to the thread that started it.
#pragma once

#include "host/toolkit/painter.h"

#include <functional>
#include <string>

namespace ui {

// Without a display there is no way on: `cannot_start` is given the reason and must end the process.
void StartToolkit(std::function<void(const std::string& reason)> cannot_start);

// Drawn in a square of kToolbarIconSize units.
void SetApplicationIcon(PaintFunction icon);

// Destroys every window.
void StopToolkit();

} // namespace ui
