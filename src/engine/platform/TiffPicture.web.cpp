// The web build carries no TIFF decoder: an embedded TIFF texture is refused, and the
// particle effect draws plain squares as it does for any texture it cannot read.
#include "engine/platform/TiffPicture.h"

namespace engine {

bool decodeTiff(const uint8_t*, size_t, int, Picture&, PictureError& error) {
    error.reason = "TIFF pictures are not read in the web build";
    return false;
}

}  // namespace engine
