// What the graphics give back when a program starts or ends.
#pragma once

namespace fw {

// With `CloseAllFiles`. These free their memory.
void closeallsprites();
void closeallstobjects();
void tilemap_closeall();

// Frees the raycaster's world, map and column buffers.
void ray_close();

// Frees every 3-D object and the hidden-line buffer, and forgets the cameras.
void closeall3d();

// With `ClearExternalIO`: closes the frame buffers, BLIT buffers and sprites, detaches the collision interrupts and
// switches OPTION LEGACY off.
void ClearGraphicsState();

// With `InitHeap`: forgets everything that lay on the heap, without freeing it.
void ForgetGraphicsMemory();
void ForgetRaycaster();
void Forget3D();

} // namespace fw
