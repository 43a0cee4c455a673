// Picture: decoding the picture formats the game ships, and writing PNG files.
//
// The game ships PNG, and particle files may embed their texture as TIFF; nothing else is
// ever decoded. The format is told by the first bytes, never by the name, and each file is
// decoded as that format alone (PNG through libpng, TIFF through libtiff): a decoder that
// guessed among a dozen formats let a 70-byte BMP named ".png" ask for 10 GB. The size the
// decoder itself reads from the header is checked against the caller's limit before any
// pixel memory is taken, and a failed allocation refuses the picture instead of ending the
// game. Decoding is thread-safe: the texture cache decodes on a thread of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Which formats a caller takes.
enum class PictureFormats {
    Png,        // every picture file the game loads
    PngOrTiff,  // a particle file's embedded texture
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;   // width × height pixels, R G B A bytes, top row first
    bool premultiplied = false;  // TIFF comes premultiplied (libtiff's RGBA interface)
};

struct PictureError {
    std::string reason;  // one line: what is wrong with the picture
    // Set when the header declares more than the limit on a side (the size it declares).
    bool tooLarge = false;
    uint32_t width = 0, height = 0;
};

// Decodes `data` if it is one of `formats` and no side exceeds `maxSide`; else false, and
// `error` says why.
bool decodePicture(const uint8_t* data, size_t size, PictureFormats formats, int maxSide,
                   Picture& out, PictureError& error);

// The size a PNG's header (its IHDR chunk) declares; false when the bytes do not start as a
// PNG does.
bool pngDeclaredSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);

// Writes width × height straight-alpha RGBA pixels (top row first) as a PNG file; false
// with `reason` when it cannot be written (no partial file is left).
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba,
              std::string& reason);

}  // namespace engine
