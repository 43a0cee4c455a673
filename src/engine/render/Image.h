// Image: decoded RGBA8 pixels in memory, rows from top to bottom.
//
// Pictures are decoded by engine/platform/Picture.h, PNG only (TIFF too where a particle file
// embeds its texture), and converted to RGBA8 with premultiplied alpha, the form every texture
// of the engine uses (a file whose pixels are stored premultiplied already, as a sheet can
// declare, is taken as it is; so is TIFF, whose decoder premultiplies). A file that is missing,
// of another format, damaged, or whose header declares more than kMaxSide pixels on a side
// gives one log line naming it, and init fails; no pixel memory is taken for a picture that
// is too large, since a file of a few hundred bytes can declare gigabytes.
// savePNG writes straight (not premultiplied) RGBA rows, the form screenshots come in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/Picture.h"

namespace engine {

class Image {
public:
    // The largest side a picture may have: what GL ES 2 devices commonly take as a texture.
    static constexpr int kMaxSide = 4096;

    // Decodes a file found through FileUtils' search paths; false (with a log line) on failure.
    // `premultiplied`: the file's colours are multiplied by alpha already.
    bool initWithFile(const std::string& name, bool premultiplied = false);
    // Decodes an encoded image held in memory; `nameForLog` names it in the log line.
    bool initWithEncodedData(const uint8_t* data, size_t size, const std::string& nameForLog,
                             bool premultiplied = false,
                             PictureFormats formats = PictureFormats::Png);
    // Takes raw RGBA8 pixels (top row first). Straight alpha is premultiplied here.
    void initWithRGBA(int width, int height, std::vector<uint8_t> pixels, bool premultiplied);

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    const std::vector<uint8_t>& getPixels() const { return _pixels; }
    std::vector<uint8_t>& pixels() { return _pixels; }
    bool isEmpty() const { return _pixels.empty(); }

    // Writes `rgba` (width × height straight-alpha pixels, top row first) as a PNG file.
    // False, with a log line, when the file cannot be written.
    static bool savePNG(const std::string& path, int width, int height, const uint8_t* rgba);
    // Multiplies colour channels by alpha in place.
    static void premultiply(std::vector<uint8_t>& rgba);
    // The size a PNG's header (its IHDR chunk) declares; false when the bytes are no PNG.
    static bool declaredSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _pixels;
};

}  // namespace engine
