// Showing the layer over the frame buffer. The boards without a network leave this to their second core if asked; here
// that core's work is done at once, or by the background poll when it repeats.
#pragma once

#include "firmware/editions/edition.h"
#include "firmware/graphics/rect.h"
#include "firmware/interpreter/arguments.h"

namespace fw {

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
inline constexpr bool kHasBackgroundMerge = kEdition.has_panels && !kEdition.has_network;

// Writes that part of F to the panel, with L over it wherever L is not `transparent`. Nothing without both buffers.
void blitmerge(const Rect& area, int transparent);

// Raises the error of a MERGE statement that lacks a buffer.
void CheckMergeBuffers();

// The end of both MERGE statements, from argument `mode`: nothing, B, R [, milliseconds] or A.
void MergeAsAsked(const Rect& area, int transparent, const Arguments& args, int mode);

bool IsMergeRepeating();
void StopRepeatedMerge();
void PollRepeatedMerge();

// FRAMEBUFFER SYNC: waits briefly for the next repeated merge to end.
void AwaitMerge();

// FRAMEBUFFER WAIT: on the panels that report their scan line.
void AwaitTopOfFrame();
#endif

} // namespace fw
