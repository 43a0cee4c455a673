/*
 * Turns encoded picture bytes into tight, premultiplied RGBA8 rows and writes such rows back out
 * as PNG. Loading runs from file to bytes, then through a header check, the SDL_image decode, a
 * copy into a plain vector and at last initWithRGBA, which settles the alpha. Each stage that
 * fails logs and returns false before the object's fields are touched, so a failed load leaves the
 * earlier picture in place. The header check reads raw bytes itself because it has to come before
 * the decoder allocates.
 */
#include "engine/render/Image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "Image";

// Copies any SDL surface into tight RGBA8 rows (byte order R, G, B, A in memory).
bool surfaceToRGBA(SDL_Surface* surface, int& w, int& h, std::vector<uint8_t>& out) {
    // ABGR8888 names a packed 32-bit value, which a little-endian machine stores as the bytes R,
    // G, B, A.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    if (!rgba)
        return false;
    w = rgba->w;
    h = rgba->h;
    out.resize(size_t(w) * size_t(h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y) {
        // Rows are copied one at a time because SDL may pad them: pitch can exceed w * 4, and a
        // single copy would then shear the picture.
        std::memcpy(out.data() + size_t(y) * size_t(w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

// SDL_image reads TIFF through libtiff's RGBA interface, which hands back colours already
// multiplied by alpha (straight-alpha files included).
bool isTiff(const uint8_t* data, size_t size) {
    return size >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42));
}

// The bytes 00 00 01 00 read as 256 big-endian and as 65536 little-endian.
uint32_t readU32(const uint8_t* p, bool bigEndian) {
    return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

uint16_t readU16(const uint8_t* p, bool bigEndian) {
    return bigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

}  // namespace

bool Image::initWithFile(const std::string& name, bool premultiplied) {
    std::vector<uint8_t> data = FileUtils::getInstance()->getDataFromFile(name);
    if (data.empty()) {
        logf(LogLevel::Warn, kTag, "%s: file missing or empty", name.c_str());
        return false;
    }
    return initWithEncodedData(data.data(), data.size(), name, premultiplied);
}

bool Image::initWithEncodedData(const uint8_t* data, size_t size, const std::string& nameForLog,
                                bool premultiplied) {
    uint32_t declaredWidth = 0, declaredHeight = 0;
    // A format declaredSize cannot read passes this check and goes on to the decoder; only a size
    // that was read and is too large stops here.
    if (declaredSize(data, size, declaredWidth, declaredHeight) &&
        (declaredWidth > uint32_t(kMaxSide) || declaredHeight > uint32_t(kMaxSide))) {
        logf(LogLevel::Warn, kTag, "%s: declares %ux%u pixels, more than %d on a side",
             nameForLog.c_str(), declaredWidth, declaredHeight, kMaxSide);
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    // The 1 makes IMG_Load_RW close `rw` itself, on failure too, so it must not be closed again
    // here.
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!surface) {
        logf(LogLevel::Warn, kTag, "%s: cannot decode image (%s)", nameForLog.c_str(),
             IMG_GetError());
        return false;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    bool ok = surfaceToRGBA(surface, w, h, pixels);
    SDL_FreeSurface(surface);
    if (!ok || w <= 0 || h <= 0) {
        logf(LogLevel::Warn, kTag, "%s: cannot convert image to RGBA", nameForLog.c_str());
        return false;
    }
    // `data` is looked at once more after decoding, so the caller's buffer has to stay valid for
    // the whole call.
    initWithRGBA(w, h, std::move(pixels), premultiplied || isTiff(data, size));
    return true;
}

void Image::initWithRGBA(int width, int height, std::vector<uint8_t> pixels, bool premultiplied) {
    _width = width;
    _height = height;
    _pixels = std::move(pixels);
    if (!premultiplied)
        premultiply(_pixels);
}

void Image::premultiply(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned a = rgba[i + 3];
        if (a == 255)
            continue;
        // Adding 127 rounds to the nearest value instead of down: colour 100 at alpha 201 gives
        // (20100 + 127) / 255 = 79, where plain division gives 78. Alpha 0 turns the colour to 0.
        rgba[i] = uint8_t((rgba[i] * a + 127) / 255);
        rgba[i + 1] = uint8_t((rgba[i + 1] * a + 127) / 255);
        rgba[i + 2] = uint8_t((rgba[i + 2] * a + 127) / 255);
    }
}

bool Image::declaredSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // After the 8 signature bytes come the chunk's length (4) and type (4), so the width lies at
    // 16 and the height at 20; 24 bytes cover both.
    if (size >= 24 && std::memcmp(data, kPng, 8) == 0 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        width = readU32(data + 16, true);
        height = readU32(data + 20, true);
        return true;
    }
    if (!isTiff(data, size) || size < 8)
        return false;
    const bool big = data[0] == 'M';
    const uint32_t ifd = readU32(data + 4, big);
    // The order matters: `size - ifd` is unsigned and would wrap if `ifd` were larger than `size`.
    if (ifd > size || size - ifd < 2)
        return false;
    const uint16_t entries = readU16(data + ifd, big);
    bool haveWidth = false, haveHeight = false;
    for (uint32_t i = 0; i < entries; ++i) {
        // Entries are 12 bytes each after a 2-byte count, so with the directory at 8, entry 1
        // starts at 8 + 2 + 12 = 22. A table cut short ends the loop, and what was found before
        // still counts.
        const size_t at = size_t(ifd) + 2 + size_t(i) * 12;
        if (at + 12 > size)
            break;
        const uint16_t tag = readU16(data + at, big);
        const uint16_t type = readU16(data + at + 2, big);
        if (tag != 256 && tag != 257)
            continue;
        // SHORT (3) values sit in the first two bytes of the value field, LONG (4) fill it.
        const uint32_t value =
            type == 3 ? readU16(data + at + 8, big) : readU32(data + at + 8, big);
        (tag == 256 ? width : height) = value;
        (tag == 256 ? haveWidth : haveHeight) = true;
    }
    // With only one of the two tags found, the result is false although that output has been
    // written, so callers must test the result first.
    return haveWidth && haveHeight;
}

bool Image::savePNG(const std::string& path, int width, int height, const uint8_t* rgba) {
    // The surface borrows `rgba` without copying; freeing it leaves the caller's pixels alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) {
        logf(LogLevel::Error, kTag, "%s: cannot wrap pixels (%s)", path.c_str(), SDL_GetError());
        return false;
    }
    int rc = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        logf(LogLevel::Error, kTag, "%s: cannot write PNG (%s)", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
