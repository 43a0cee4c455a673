// Pictures: the bytes are a picture file, decoded the two ways outside pictures are decoded:
// as an image of a layout or a sprite sheet (PNG only) and as a particle file's embedded
// texture (PNG or TIFF). A decoded picture must have the size it declares, within the limit
// on a side, and exactly its pixels; anything else aborts (a finding).
#include <cstdio>
#include <cstdlib>

#include "engine/render/Image.h"
#include "fuzz/harness/Common.h"
#include "fuzz/harness/Harness.h"

namespace fuzz {

void fuzzPicture(const std::uint8_t* data, std::size_t size) {
    prepareEnvironment();
    for (engine::PictureFormats formats :
         {engine::PictureFormats::Png, engine::PictureFormats::PngOrTiff}) {
        engine::Image image;
        if (!image.initWithEncodedData(data, size, "fuzz picture", false, formats))
            continue;
        const int w = image.getWidth(), h = image.getHeight();
        if (w <= 0 || h <= 0 || w > engine::Image::kMaxSide || h > engine::Image::kMaxSide ||
            image.getPixels().size() != size_t(w) * size_t(h) * 4) {
            std::fprintf(stderr, "picture decoded as %d x %d with %zu bytes\n", w, h,
                         image.getPixels().size());
            std::abort();
        }
    }
}

}  // namespace fuzz
