// Placeholders for the host's display.
#pragma once

#include "host/pending/not_built.h"
#include <string_view>

// clang-format off
namespace host {

inline void SetupDisplayPanel(std::string_view /*panel*/, std::string_view /*orientation*/) {}
inline void StmtCls() { NotBuiltYet(); }
inline void StmtPixel() { NotBuiltYet(); }
inline void StmtBox() { NotBuiltYet(); }
inline void StmtRbox() { NotBuiltYet(); }
inline void StmtCircle() { NotBuiltYet(); }
inline void StmtArc() { NotBuiltYet(); }
inline void StmtTriangle() { NotBuiltYet(); }
inline void StmtPolygon() { NotBuiltYet(); }
inline void StmtBezier() { NotBuiltYet(); }
inline void StmtFill() { NotBuiltYet(); }
inline void StmtMandelbrot() { NotBuiltYet(); }
inline void StmtText() { NotBuiltYet(); }
inline void StmtFont() { NotBuiltYet(); }
inline void StmtColour() { NotBuiltYet(); }
inline void StmtBlit() { NotBuiltYet(); }
inline void StmtBacklight() { NotBuiltYet(); }
inline void StmtFramebuffer() { NotBuiltYet(); }
inline void StmtSprite() { NotBuiltYet(); }
inline void StmtTilemap() { NotBuiltYet(); }
inline void StmtMode() { NotBuiltYet(); }
inline void StmtResolution() { NotBuiltYet(); }
inline void StmtRefresh() { NotBuiltYet(); }
inline void StmtTile() { NotBuiltYet(); }
inline void StmtMap() { NotBuiltYet(); }
inline void StmtLine() { NotBuiltYet(); }
inline void FnRgb(InterpValue&) { NotBuiltYet(); }
inline void FnPixel(InterpValue&) { NotBuiltYet(); }
inline void FnSprite(InterpValue&) { NotBuiltYet(); }
inline void FnTilemap(InterpValue&) { NotBuiltYet(); }
inline void FnClick(InterpValue&) { NotBuiltYet(); }
inline void FnMap(InterpValue&) { NotBuiltYet(); }
inline void FnGetscanline(InterpValue&) { NotBuiltYet(); }
inline void EchoConsoleToDisplay(std::u16string_view, bool /*newline*/) {}
// To register in run/hooks.h: the reset of colours, font, sprites and layers, the services Touch and Mouse,
// and the interrupts TouchDown, TouchUp and SpriteCollision.

} // namespace host
