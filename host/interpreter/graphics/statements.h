// The drawing statements and functions, for the interpreter's tables.
#pragma once

#include "host/interpreter/core/value.h"

namespace host {

void StmtArc();
void StmtBacklight();
void StmtBezier();
void StmtBlit();
void StmtBox();
void StmtCircle();
void StmtCls();
void StmtColour();
void StmtFill();
void StmtFont();
void StmtFrame();
void StmtFramebuffer();
void StmtGui();
void StmtLine();
void StmtMandelbrot();
void StmtMap();
void StmtMode();
void StmtPixel();
void StmtPolygon();
void StmtRbox();
void StmtRefresh();
void StmtResolution();
void StmtSprite();
void StmtTurtle();
void StmtRay();
void StmtDraw3d();
void FnDraw3d(InterpValue& result);
void FnRay(InterpValue& result);
void StmtText();
void StmtTile();
void StmtTilemap();
void StmtTriangle();

void FnClick(InterpValue& result);
void FnFrame(InterpValue& result);
void FnGetscanline(InterpValue& result);
void FnMap(InterpValue& result);
void FnMsgbox(InterpValue& result);
void FnPixel(InterpValue& result);
void FnRgb(InterpValue& result);
void FnSprite(InterpValue& result);
void FnTilemap(InterpValue& result);

// What follows SAVE IMAGE, and LOAD IMAGE, BMP, JPG or PNG. The extension is "bmp", "jpg" or "png".
void SaveImageBmp();
void LoadImageFile(std::string_view default_extension);

// What follows FLASH LOAD IMAGE.
void StmtFlashLoadImage();

} // namespace host
