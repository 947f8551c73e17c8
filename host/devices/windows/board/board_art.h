// The picture of the chosen board, in its own units: kBoardWidth across and BoardGeometry::height down.
#pragma once

#include "host/toolkit/painter.h"

#include <optional>

namespace host {

inline constexpr double kBoardWidth = 193;

void DrawBoardArt(ui::Painter& painter);

ui::PointF GetHeaderPinPosition(int pin);

// Nothing for a GPIO that is not brought out.
std::optional<ui::PointF> GetPinPicturePosition(int gp);

// For a pad of the large board's grid: the height at which its label stands beside the picture.
std::optional<double> PadLabelY(int gp);

} // namespace host
