// Reads BMP files of 1, 4, 8, 16 and 24 bits a pixel: plain, run-length coded or with bit fields.
#pragma once

#include "firmware/graphics/pictures/data_file.h"
#include "firmware/graphics/pictures/row_sink.h"

namespace fw {

// The size that the file claims, unchecked, with a positive height; 0 by 0 for a file that is no BMP.
PictureSize decodeBMPheader(FileReader& file);

// Raises an error unless both sides are positive and within 3840 x 2160.
void CheckBmpSize(PictureSize size);

enum class RowOrder { AsStored, TopFirst };

// Decodes the whole file, from its start. Row 0 is the top one in either order.
void decodeBMP(FileReader& file, RowOrder order, RowSink sink);

} // namespace fw
