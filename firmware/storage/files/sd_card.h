// Whether drive B: is wired, present and mounted.
#pragma once

#include "firmware/storage/files/paths.h"

namespace fw {

bool SDCardHasChipSelect();
bool SDCardConfigured();

// Call before any work on a drive; A: is always ready. Raises "SDcard not configured". A card that cannot be mounted
// is a file error, and the result is false when those do not abort.
bool InitSDCard(Drive drive);

// The same for work that cannot go on without the drive: "SD card not present".
void RequireDrive(Drive drive);

bool IsDriveMounted(Drive drive);

// The background poll for a card that was taken out, due when `diskchecktimer` has run down.
void CheckSDCard();

// Puts that poll off after a transfer.
void NoteDiskActivity();

} // namespace fw
