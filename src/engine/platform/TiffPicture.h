// TiffPicture: the TIFF decoder behind decodePicture (Picture.h), for particle files'
// embedded textures. The desktop reads TIFF through libtiff (TiffPicture.cpp); the web build
// has no libtiff and refuses TIFF with a reason (TiffPicture.web.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/platform/Picture.h"

namespace engine {

// Decodes the first image of a TIFF file whose width and length (as libtiff reads them)
// are at most `maxSide`; false with `error` otherwise.
bool decodeTiff(const uint8_t* data, size_t size, int maxSide, Picture& out, PictureError& error);

}  // namespace engine
